# Turning the screen while the list is open resizes the dialog to the new screen width by the
# screen height less 50 and lays the list out again to the new width; turning back restores it.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
windows
rotate 90
wait 500
windows
expect foreground Dialog "Phone Profile"
# The list spans from x 8 to 8 + 320 - 16: its border at 8 and at 311, nothing of it at 313.
expect pixel 8 140 000000
expect pixel 311 140 000000
expect pixel 313 140 FFFFFF
# The line under the title across the new width.
expect pixel 319 46 000000
rotate 0
wait 500
windows
expect pixel 8 140 000000
expect pixel 231 140 000000
expect pixel 233 140 FFFFFF
ok
wait 500
expect nowindow Dialog "Phone Profile"

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
