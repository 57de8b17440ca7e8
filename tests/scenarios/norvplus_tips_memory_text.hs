# The memory tip's text: megabytes above 1048576 free bytes, kilobytes above 1024, plain bytes up
# to 1024. The free bytes are program memory and storage together.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
memory 2000000 1048576
storage 1000 0
launch "\Windows\norvplus.exe"
wait 10500
expect reg HKCU\Software\Norv\NorvPlus AVAIL dword 1048576
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 52% 1024.0K"""
wait 4100
expect nowindow PALKAOTips

memory 2000000 1048577
wait 2000
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 52% 1.0M"""
wait 4100

memory 2000000 1024
wait 2000
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 0% 1024"""
wait 4100

memory 2000000 1025
wait 2000
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 0% 1.0K"""
wait 4100

# With nothing free at all the share is 0 and the text says so.
memory 0 0
storage 0 0
wait 2000
expect reg HKCU\Software\Norv\NorvPlus MEM dword 0
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 0% 0"""

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
