# The shell comes up once, with the Today screen in front; the resident program's main icon shows
# in the taskbar, a tap on it opens the quick menu, and the icon goes when the program ends.
boot
boot
expect window HHTaskBar
expect window DesktopExplorerWindow "Desktop"
expect event "start \Windows\taskbar.exe"
expect event "start \Windows\today.exe"

launch "\Windows\norvplus.exe"
wait 500
tray
expect tray 3001 present
expect tray 3001 picture 101
expect event "tray add __NORVPLUS__ 3001 101"

trayclick 3001
wait 100
expect window PALKAOMenu
trayclick 3001
wait 100
expect nowindow PALKAOMenu

# The alarm indicator's way into the control panel: its clock page with the tab strip.
launch ctlpnl cplmain.cpl,16,1
wait 100
expect window Dialog "Clock & Alarms"

close __NORVPLUS__
wait 500
expect tray 3001 absent
expect event "tray delete __NORVPLUS__ 3001"
