# A shortcut list changed in the Options dialog while the Today screen runs: OK stores it and sets
# "appchg", the Today item takes the mark at its next refresh and shows the new row on its
# Applications page, whose first slot then starts what is now the first entry.
boot
launch "\Windows\norvplus.exe"
wait 16000
# The Today item's Applications page: the business card first, then File Explorer, Calculator,
# Beam and Backlight.
tap 120 78
wait 100
expect reg HKCU\Software\Norv\NorvPlus appchg absent

post __NORVPLUS__ 1124
wait 300
expect foreground Dialog "Options"
tap 170 282
control 1043 set 0
control 1046 set 1
control 1043
ok
expect reg HKCU\Software\Norv\NorvPlus NoOfApp dword 4
expect reg HKCU\Software\Norv\NorvPlus App0 sz "Programs\File Explorer.lnk"
expect reg HKCU\Software\Norv\NorvPlus appchg dword 1
wait 2500
expect reg HKCU\Software\Norv\NorvPlus appchg dword 0
expect foreground DesktopExplorerWindow
# The first slot now holds File Explorer's folder, and a tap on it starts File Explorer.
expect pixel 20 106 F8D048
tap 20 106
wait 300
expect event "start \Windows\fexplore.exe"
