# A divert profile chosen in the divert profile list reaches the network with its entries in the
# fixed order (busy, no answer, unavailable), or as the one unconditional entry when it forwards
# all calls. While the job waits for the line, "fwdinprogress" reads 1 and the main icon turns
# through its aerial pictures; afterwards it reads 0 and the icon is back. "Cancel All Diverts"
# cancels all forwarding, and a profile with no numbers cancels it too but stays the current one.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 12000
reg set HKCU\Software\Norv\NorvPlus\C1 ALL sz "+441111"
reg set HKCU\Software\Norv\NorvPlus\C1 BUSY sz "+442222"
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C2 NOANS sz "0800123"
reg set HKCU\Software\Norv\NorvPlus\C2 NA sz "0800999"
wait 33000

# The telephony service goes away, so the job waits for the line.
reg set HKLM\Comm\Telephony Enabled dword 0
post __NORVPLUS__ 3004 0 513
wait 1000
expect foreground Dialog "Divert Profile"
control 1051 set 2
ok
wait 2000
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 1
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2
expect event "tray modify __NORVPLUS__ 3001 13"
reg set HKLM\Comm\Telephony Enabled dword 1
wait 3000
expect event "network forward busy ""+4412345"" noanswer ""0800123"" unavailable ""0800999"" ok"
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 0
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2
expect forward busy "+4412345"
expect forward noanswer "0800123"
expect forward unavailable "0800999"
expect forward all off
expect tray 3001 picture 101

# All calls to one number: only the unconditional entry goes, whatever else the profile holds.
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 1
ok
wait 3000
expect event "network forward all ""+441111"" ok"
expect forward busy off
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 1
wait 16000
expect reg HKCU\Software\Norv\NorvPlus Flags sz "1000"

post __NORVPLUS__ 3004 0 513
wait 1000
button "Cancel All Diverts"
wait 3000
expect event "network forward cancel ok"
expect forward all off
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF

# "My Friend" (4) has no numbers: choosing it cancels all forwarding and keeps its index.
gsm forward set busy "+449999"
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 4
ok
wait 3000
expect event "network forward cancel ok"
expect forward busy off
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 4
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
