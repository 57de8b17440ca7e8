# The operator name the resident program reads from the line after start-up, for each state of
# the radio's service: the operator's name; "No Service" when the network answers with no name;
# "Unavailable" when the network does not answer; "Flight mode" with the radio off. Only with a
# name is the network available: a divert chosen without one is not applied and the previous
# profile comes back.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
gsm operator "Norv Mobile"
boot
launch "\Windows\norvplus.exe"
wait 30000
expect reg HKCU\Software\Norv\NorvPlus Opr sz "Norv Mobile"
close __NORVPLUS__
wait 100
# Profile "Home" (2) forwards on busy; the first start wrote the default profiles.
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"

gsm service none
launch "\Windows\norvplus.exe"
wait 30000
expect reg HKCU\Software\Norv\NorvPlus Opr sz "No Service"
post __NORVPLUS__ 3004 0 513
wait 1000
expect foreground Dialog "Divert Profile"
control 1051 set 2
ok
wait 5000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF
expect forward busy off
close __NORVPLUS__
wait 100

gsm service unavailable
launch "\Windows\norvplus.exe"
wait 30000
expect reg HKCU\Software\Norv\NorvPlus Opr sz "Unavailable"
close __NORVPLUS__
wait 100

gsm service flight
launch "\Windows\norvplus.exe"
wait 30000
expect reg HKCU\Software\Norv\NorvPlus Opr sz "Flight mode"
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 2
ok
wait 5000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF
expect forward busy off
close __NORVPLUS__
wait 100

# Back in service, the same choice reaches the network. (The dialog is opened once the first
# forwarding read after start-up is over: a read that ends while a divert waits to start hands the
# divert the profile the line matched.)
gsm service on
launch "\Windows\norvplus.exe"
wait 40000
expect reg HKCU\Software\Norv\NorvPlus Opr sz "Norv Mobile"
post __NORVPLUS__ 3004 0 513
wait 1000
control 1051 set 2
ok
wait 5000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2
expect forward busy "+4412345"
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
