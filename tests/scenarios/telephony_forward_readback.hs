# Forwarding set outside the resident program (another phone, a service code) is read back from
# the line after start-up and matched to the divert profile it equals: the number "441234567" on
# the line matches the profile's "+441234567" by its tail; all calls forwarded shows in "Flags"
# and as the forward indicator. An entry without a destination is ignored whatever its kind, no
# forwarding at all matches no profile (-1), and of two devices named "Cellular Line" the higher
# is the one opened.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 12000
close __NORVPLUS__
wait 100
reg set HKCU\Software\Norv\NorvPlus\C3 ALL sz "+441234567"
reg set HKCU\Software\Norv\NorvPlus\C5 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C5 NOANS sz "0800"

gsm forward set all "441234567"
launch "\Windows\norvplus.exe"
wait 45000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 3
expect reg HKCU\Software\Norv\NorvPlus Flags sz "1000"
expect tray 0x3102 picture 105
close __NORVPLUS__
wait 100

# The unconditional entry has no destination: it is skipped, and the two conditions match profile 5.
gsm forward clear
gsm forward set all ""
gsm forward set busy "+4412345"
gsm forward set noanswer "0800"
launch "\Windows\norvplus.exe"
wait 45000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 5
expect reg HKCU\Software\Norv\NorvPlus Flags sz "0000"
expect tray 0x3102 absent
close __NORVPLUS__
wait 100

gsm forward clear
reg set HKLM\Comm\Telephony\Lines 2 sz "Cellular Line"
launch "\Windows\norvplus.exe"
wait 45000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF
expect event "line open 2 ""Cellular Line"""
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
