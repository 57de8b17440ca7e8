# A second request for a dialog of the resident program that is already open brings the open one
# forward instead of stacking another copy on it: after ok there is no list left behind, and the
# choice made in the one list is the one applied.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
control 1051 set 1
trayclick 0x3104
wait 500
trayclick 0x3104
wait 500
post __NORVPLUS__ 3005 0 513
wait 500
expect foreground Dialog "Phone Profile"
control 1051
ok
wait 500
expect nowindow Dialog "Phone Profile"
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 1

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
