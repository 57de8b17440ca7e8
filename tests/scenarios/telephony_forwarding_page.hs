# The platform's call forwarding page opened while a divert waits for the line (here the telephony
# service is gone): the divert's request is dropped, no failure message comes, and the numbers
# confirmed on the page are matched to a divert profile instead. Without telephony the page cannot
# reach the network either, so the network's forwarding stays as it was.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 12000
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C6 BUSY sz "+447000"
wait 33000

reg set HKLM\Comm\Telephony Enabled dword 0
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 2
ok
wait 1000
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 1
launch ctlpnl "cplmain.cpl,20,1"
wait 2000
expect foreground Dialog "Phone"
expect window CPL_Phone
# "Busy:" and its number field.
tap 20 192
tap 150 192
type "+447000"
ok
wait 500
expect nowindow CPL_Phone
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 6

reg set HKLM\Comm\Telephony Enabled dword 1
wait 3000
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 0
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 6
expect forward busy off
expect nowindow Dialog "Norv Plus for Palk"
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
