# A new data connection starts the messenger only when it has saved its sign-in.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 10500

gprs up
wait 2000
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0010
expect nowindow MSIM_WNDCLASSNAME
gprs down
wait 2000

messenger credentials on
gprs up
wait 2000
expect event "start \Windows\instmsgr.exe"
expect window MSIM_WNDCLASSNAME "MSN Messenger"
# The messenger is not signed in, so there is no messenger indicator.
expect tray 0x310A absent

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
