# A profile renamed in place with the on-screen keyboard: the menu bar's button raises it over the
# list, its keys type into the label being edited, and its enter key confirms the new name.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
dtap 60 102
wait 200
tap 165 307
expect event "sip up"
sip tap "shift"
sip tap "q"
sip tap "u"
sip tap "i"
sip tap "e"
sip tap "t"
sip tap "enter"
wait 200
expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz Quiet
expect foreground Dialog "Phone Profile"
