# The input panel as the user sees it: the menu bar's button raises and lowers it; a number field of the divert editor taking the focus
# raises the on-screen keyboard above the menu bar, its keys type into that field (shift makes one
# capital, the symbols page gives digits, backspace takes the last character back) while the dialog
# stays in front with the field focused, and ok puts the keyboard away. The same in landscape,
# where the keyboard spans the turned screen.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 12000
sip
expect nowindow SipWndClass

post __NORVPLUS__ 3004 0 513
wait 500
control 1051 set 2
button "Edit"
wait 500
expect foreground Dialog "Call Forward Profile"
# The all-calls number field takes the focus: the keyboard comes up over the dialog's bottom.
tap 14 57
tap 130 79
expect event "sip up"
expect window SipWndClass at 0,214,240,80
sip
sip tap "shift"
sip tap "a"
sip tap "b"
sip tap "123"
sip tap "1"
sip tap "2"
sip tap "3"
sip tap "backspace"
sip tap "abc"
sip tap "space"
sip tap "x"
expect text 1021 "Ab12 x"
expect foreground Dialog "Call Forward Profile"
expect focus 1021
# The panel is drawn: its grey edge, a white key face.
expect pixel 0 214 CECECE
expect pixel 5 220 FFFFFF
ok
wait 300
expect event "sip down"
sip
expect pixel 0 214 FFFFFF
expect reg HKCU\Software\Norv\NorvPlus\C2 ALL sz "Ab12 x"
# The menu bar's keyboard button of the list raises the panel, and lowers it again.
tap 165 307
expect event "sip up"
expect pixel 0 214 CECECE
tap 165 307
expect event "sip down"
expect pixel 0 214 FFFFFF

# Landscape: the keyboard spans the turned screen, just above the menu bar.
rotate 90
wait 500
control 1051 set 2
button "Edit"
wait 500
tap 130 79
expect event "sip up"
expect window SipWndClass at 0,134,320,80
sip tap "backspace"
sip tap "y"
expect text 1021 "Ab12 y"
sip down
sip
ok
wait 300
expect reg HKCU\Software\Norv\NorvPlus\C2 ALL sz "Ab12 y"
