# Tray callbacks act only on the stylus going down (lParam 513), so one tap acts once. The main
# icon's callback opens the quick menu and closes it again.
launch "\Windows\norvplus.exe"
wait 500

post __NORVPLUS__ 3001 1 514
post __NORVPLUS__ 3001 1 0
wait 100
expect nowindow PALKAOMenu

post __NORVPLUS__ 3001 1 513
wait 100
windows
expect window PALKAOMenu
post __NORVPLUS__ 3001 1 514
wait 100
expect window PALKAOMenu

post __NORVPLUS__ 3001 1 513
wait 100
expect nowindow PALKAOMenu
post __NORVPLUS__ 3001 1 513
wait 100
expect window PALKAOMenu
post __NORVPLUS__ 3001 1 513
wait 100
expect nowindow PALKAOMenu

# The battery indicator's tap opens the tips window.
post __NORVPLUS__ 3008 8 514
wait 100
expect nowindow PALKAOTips
post __NORVPLUS__ 3008 8 513
wait 100
expect window PALKAOTips

# Shortcuts start their programs; the call forward request starts the control panel whatever
# lParam holds.
post __NORVPLUS__ 3007 7 513
wait 100
expect event "fexplore.exe"
post __NORVPLUS__ 3010 10 513
wait 100
expect event "calc.exe"
post __NORVPLUS__ 3011 0 0
wait 100
expect event "cplmain.cpl,20,1"
post __NORVPLUS__ 273 40009 0
wait 100
expect event "BTBusinessCard.exe"

# The alarm indicator's tap opens the clock page; the main window answers again once it has
# tapped the page.
post __NORVPLUS__ 3002 2 513
wait 1000
expect event "cplmain.cpl,16,1"
expect window Dialog "Clock & Alarms"
send __NORVPLUS__ 0

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
