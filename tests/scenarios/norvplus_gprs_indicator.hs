# The GPRS indicator shows while the connection in use is the cellular one; its tap hangs up the
# cellular connection, and any connection still on its way up before it, but never the desktop
# pass-through in use.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 10500
expect tray 0x3101 absent

gprs up
wait 2000
expect tray 0x3101 picture 108
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0010
trayclick 0x3101
expect event "gprs hangup ""GPRS"""
wait 2000
expect tray 0x3101 absent
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0000

# A cellular connection still dialling is hung up by the tap too.
gprs dialing
post __NORVPLUS__ 3003 0x3101 513
wait 100
expect event "gprs hangup ""GPRS"""

# The pass-through is listed first: while it is up it is the connection in use, so there is no
# GPRS indicator and a tap hangs up nothing. Once the pass-through goes, the cellular connection
# behind it is still there.
desktop up
gprs up
wait 2000
expect tray 0x3101 absent
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0000
post __NORVPLUS__ 3003 0x3101 513
wait 100
desktop down
wait 2000
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0010
expect tray 0x3101 present

# A pass-through still dialling is stopped on the way to the cellular connection in use.
desktop dialing
post __NORVPLUS__ 3003 0x3101 513
wait 100
expect event "desktop hangup ""Desktop"""
expect event "gprs hangup ""GPRS"""

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
