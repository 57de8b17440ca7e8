# The Options dialog from the quick menu's Options line: each page behind its tab, the ticks
# written by OK (with the tray following at once) and by nothing else, the large-icon toggle on
# and off that stores no shortcut list, and deletions on the Applications page.
# The tab strip runs along the dialog's bottom, y 270 to 293: Indicators, Shortcuts, Others,
# Applications and About from left to right.
reg set HKCU\Software\Norv\NorvPlus Settings sz "1111111111111111"
reg set HKCU\Software\Norv\NorvPlus NoOfApp dword 3
reg set HKCU\Software\Norv\NorvPlus App0 sz "*.1"
reg set HKCU\Software\Norv\NorvPlus App1 sz "*.2"
reg set HKCU\Software\Norv\NorvPlus App2 sz "*.3"
boot
launch "\Windows\norvplus.exe"
wait 16000
expect tray 0x3108 picture \Windows\fexplore.exe#100

post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
expect foreground Dialog "Options"
expect focus 1000
control 1000
# The Shortcuts page: File Explorer off, then the dialog closed, which is its cancel.
tap 78 282
control 1008 set unchecked
close Dialog "Options"
wait 300
expect nowindow Dialog "Options"
expect reg HKCU\Software\Norv\NorvPlus Settings sz "1111111111111111"
expect tray 0x3108 present

# Again, with OK: the setting is written and the File Explorer icon leaves the tray at once.
post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
tap 78 282
control 1008 set unchecked
ok
wait 100
expect nowindow Dialog "Options"
expect reg HKCU\Software\Norv\NorvPlus Settings sz "1111111011111111"
expect tray 0x3108 absent

# The Applications page: Use Large Icons on and off stores nothing of the list; Delete with no
# row chosen does nothing.
post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
tap 170 282
control 1043
control 1044 set unchecked
control 1044 set checked
control 1046 set 1
ok
wait 100
expect reg HKCU\Software\Norv\NorvPlus OPTION sz "B"
expect reg HKCU\Software\Norv\NorvPlus appchg absent

# The first row, then the new first row: the third shortcut is left, stored as the only one.
post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
tap 170 282
control 1043 set 0
control 1046 set 1
control 1043 set 0
control 1046 set 1
control 1043
ok
wait 100
expect reg HKCU\Software\Norv\NorvPlus NoOfApp dword 1
expect reg HKCU\Software\Norv\NorvPlus App0 sz "*.3"
