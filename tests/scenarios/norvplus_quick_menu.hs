# The quick menu of the main tray icon: which programs it lists, with which icons, where it sits,
# and what a tap, a hold and its task menu do. The menu is 140 x 140 at (100, 154), just above the
# menu bar in the lower right corner; task row k is 16 pixels high from y = 161 + 16 k, and the
# list's tap area ends at y = 266 (its bottom - 28), the Options line runs from 270 to 281.
boot
launch "\Windows\norvplus.exe"
wait 500
launch "\Windows\ctlpnl.exe" "cplmain.cpl,3"
wait 200
launch "\Windows\BTSetting.exe"
wait 200
launch "\Windows\instmsgr.exe"
wait 200
launch "\Windows\poutlook.exe" tasks
wait 200
launch "\Windows\poutlook.exe" calendar
wait 200
launch "\Windows\poutlook.exe"
wait 200
launch "\Windows\calc.exe"
wait 200
launch "\Windows\fexplore.exe"
wait 200
# The phone application runs (hidden) and the Today screen lies at the bottom: neither is listed,
# nor the control panel's page, nor the program's own windows.
expect window MSCprog
expect window Dialog "Power"

post __NORVPLUS__ 3001 1 513
wait 200
expect window PALKAOMenu
# Outline, the sunken border's dark and light sides, and the separator's two lines.
expect pixel 100 154 000000
expect pixel 104 200 808080
expect pixel 235 200 C0C0C0
expect pixel 150 266 808080
expect pixel 150 267 C0C0C0
# Rows in z-order, each with its icon: File Explorer's folder, Calculator, Contacts with the
# picture library's icon (not the program's own, which Tasks shows), Calendar, Tasks, the
# messenger.
expect pixel 112 169 F8D048
expect pixel 112 201 F08020
expect pixel 115 201 FFFFFF
expect pixel 112 233 2050C0
expect pixel 115 233 505050
# Six rows are drawn; the seventh (Bluetooth) is not.
expect pixel 112 249 30B030
expect pixel 112 265 3781EA

# Taps outside the rows and the Options line do nothing: left of the list, the gap between the
# list and the Options line, and the notice line.
tap 106 169
tap 150 267
tap 150 269
tap 150 284
expect window PALKAOMenu
expect foreground PALKAOMenu

# A tap just below the sixth row reaches the seventh task, which comes forward and closes the menu.
tap 150 266
wait 100
expect foreground HandsetAccessory "Bluetooth"
expect nowindow PALKAOMenu

# A hold opens the task menu, and the quick menu stays while it is open. Its Close closes the
# held task (File Explorer, now second) and the list refills.
post __NORVPLUS__ 3001 1 513
wait 200
hold 150 185
expect window PALKAOMenu
menu "Close"
wait 200
expect nowindow FExplore
expect window PALKAOMenu
# The refilled list: Bluetooth, Calculator, Contacts...; a plain tap on row 2 brings
# Contacts forward.
tap 150 201
wait 100
expect foreground Contacts "Contacts"
expect nowindow PALKAOMenu

# Activate brings the held task forward; the quick menu closes as it loses activation.
post __NORVPLUS__ 3001 1 513
wait 200
hold 150 185
menu "Activate"
wait 100
expect foreground HandsetAccessory "Bluetooth"
expect nowindow PALKAOMenu

# Close All closes every listed task, and the control panel's page that was never listed stays.
post __NORVPLUS__ 3001 1 513
wait 200
hold 150 169
menu "Close All"
wait 500
expect nowindow Calculator
expect nowindow Contacts
expect nowindow Calendar
expect nowindow Tasks
expect nowindow HandsetAccessory
expect nowindow MSIM_WNDCLASSNAME
expect window Dialog "Power"
expect window PALKAOMenu
# With nothing listed, a tap on the first row does nothing.
tap 150 169
expect window PALKAOMenu

# A settings change (here a rotation) closes the quick menu.
rotate 90
wait 100
expect nowindow PALKAOMenu
rotate 0
wait 100

# The Options line closes the menu and asks the main window for the Options dialog.
post __NORVPLUS__ 3001 1 513
wait 200
tap 150 275
wait 200
expect nowindow PALKAOMenu

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
