# A forwarding request the network refuses brings up the failure message. Retry runs the same
# divert again, which then succeeds; after a second refusal, Cancel gives the divert up and stores
# 255 as "fwdProfile", with the network's forwarding left as it was.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 12000
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C3 NOANS sz "0800"
wait 33000

gsm fail forward 1
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 2
ok
wait 1000
expect event "network forward busy ""+4412345"" failed"
expect event "messagebox ""Norv Plus for Palk"" ""Unable to access the network. Try divert call later, or disconnect data connection and try again."""
expect forward busy off
button "Retry"
wait 3000
expect event "network forward busy ""+4412345"" ok"
expect forward busy "+4412345"
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2

gsm fail forward 1
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 3
ok
wait 1000
expect event "network forward noanswer ""0800"" failed"
expect event "Unable to access the network."
button "Cancel"
wait 3000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 255
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 0
expect forward busy "+4412345"
expect forward noanswer off
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
