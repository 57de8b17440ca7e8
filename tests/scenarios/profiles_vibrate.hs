# With "Vibrate upon receipt of call response" on (character 9 of "Settings"), the call response
# that the phone window hook reports runs the vibrator, LED 1, for 1.5 s.
reg set HKCU\Software\Norv\NorvPlus Settings sz "0000000001000000"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1025
wait 100
expect event "vibrator on"
wait 1500
expect event "vibrator off"
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
