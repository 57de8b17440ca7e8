# A name typed in place in the profile list and not yet confirmed is kept when the list closes
# with the title bar's ok, and when Edit is tapped during the rename the editor opens under the
# new name.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
dtap 60 102
wait 200
type "Quiet"
ok
wait 500
expect nowindow Dialog "Phone Profile"
expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz Quiet

trayclick 0x3104
wait 1000
dtap 60 119
wait 200
type "Calm"
# The Edit button, below the list.
tap 200 281
wait 1000
expect reg HKCU\Software\Norv\NorvPlus\P1 Name sz Calm
control 1054
