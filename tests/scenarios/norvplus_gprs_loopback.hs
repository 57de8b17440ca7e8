# While the device still answers to the loop-back address, a cellular connection listed as
# connected does not count as a data connection: no GPRS indicator, "Flags" char 2 off. Once the
# network gives the connection its address, it does.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 10500

gprs noaddress
wait 2000
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0000
expect tray 0x3101 absent

gprs up
wait 2000
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0010
expect tray 0x3101 picture 108
