# The alarm indicator: present while a clock alarm is on; its tap opens the clock page of the
# control panel and taps the page's tab strip (control 40640) at x = 80, ten pixels above its
# bottom, which is the alarms tab.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
alarm 2 on
launch "\Windows\norvplus.exe"
wait 10500
expect tray 0x3100 picture 104
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0100

trayclick 0x3100
wait 500
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,16,1"""
windows
expect window Dialog "Clock & Alarms"
# The page fills the screen below the taskbar; its tab strip is the bottom 24 pixels, 80 pixels a
# tab, the chosen one in the window colour and the others in the button colour.
expect pixel 85 300 FFFFFF
expect pixel 5 300 C0C0C0
expect pixel 165 300 C0C0C0

# The main window answers again once the tap is done.
send __NORVPLUS__ 0
close Dialog "Clock & Alarms"

# Off again, the indicator goes at the next cycle.
alarm 2 off
wait 2000
expect tray 0x3100 absent
expect reg HKCU\Software\Norv\NorvPlus Flags sz 0000

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
