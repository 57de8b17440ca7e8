# The divert profile editor, by stylus. A profile with only a busy number opens with "Busy:"
# checked and its number shown, the other boxes unchecked but usable; unchecking "Busy:" clears the
# stored number although the field still shows it. Checking "Forward all incoming phone calls"
# with a new number empties the three conditional numbers; checking it with the field left empty
# changes nothing; a change only in letter case is no change. The input panel comes up when the
# stylus enters a number field and goes down on ok, and a tap-and-hold on a number field offers
# Cut, Copy and Paste.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 12000
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C2 NOANS sz "0800123"
reg set HKCU\Software\Norv\NorvPlus\C3 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C6 ALL sz "*21*abc#"

post __NORVPLUS__ 3004 0 513
wait 500
control 1051 set 3
button "Edit"
wait 500
expect foreground Dialog "Call Forward Profile"
control 1054
control 1068
control 1066
control 1067
# The stylus enters the busy number: the input panel comes up.
tap 165 152
expect event "sip up"
# "Busy:" unchecked; the number stays in its field but is not stored.
tap 26 152
control 1024
ok
wait 300
expect event "sip down"
expect reg HKCU\Software\Norv\NorvPlus\C3 BUSY sz ""

# All calls to a new number: the conditional numbers go.
control 1051 set 2
button "Edit"
wait 500
tap 14 57
tap 130 79
type "+44777"
ok
wait 300
expect reg HKCU\Software\Norv\NorvPlus\C2 ALL sz "+44777"
expect reg HKCU\Software\Norv\NorvPlus\C2 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 NOANS sz ""

# All calls checked with nothing typed on a profile without numbers: nothing is stored.
control 1051 set 4
button "Edit"
wait 500
tap 14 57
ok
wait 300
expect reg HKCU\Software\Norv\NorvPlus\C4 ALL sz ""

# A service code changed only in letter case is kept as it was.
control 1051 set 6
button "Edit"
wait 500
control 1065
control 1066
control 1021 set "*21*ABC#"
ok
wait 300
expect reg HKCU\Software\Norv\NorvPlus\C6 ALL sz "*21*abc#"

# Tap-and-hold: the all-calls number copied, all calls unchecked, the number pasted as the busy
# number and "Busy:" checked: profile 2 now forwards on busy only.
control 1051 set 2
button "Edit"
wait 500
hold 130 79
menu "Copy"
tap 14 57
hold 165 152
menu "Paste"
control 1024
tap 26 152
ok
wait 300
expect reg HKCU\Software\Norv\NorvPlus\C2 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+44777"
expect foreground Dialog "Divert Profile"
ok
wait 300
expect nowindow Dialog "Divert Profile"
