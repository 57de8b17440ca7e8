# When the main window goes, the resident program takes every one of its icons out of the tray
# itself, the indicators first and the main icon last.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
messenger credentials on
alarm 0 on
gprs up
boot
launch "\Windows\norvplus.exe"
wait 10500
tray
expect tray 0x3100 present
expect tray 0x3101 present

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
expect event "tray delete __NORVPLUS__ 12544"
expect event "tray delete __NORVPLUS__ 12545"
expect event "tray delete __NORVPLUS__ 12547"
expect event "tray delete __NORVPLUS__ 12548"
expect event "tray delete __NORVPLUS__ 12549"
expect event "tray delete __NORVPLUS__ 12550"
expect event "tray delete __NORVPLUS__ 12551"
expect event "tray delete __NORVPLUS__ 12552"
expect event "tray delete __NORVPLUS__ 12553"
expect event "tray delete __NORVPLUS__ 3001"
tray
expect tray 3001 absent
expect tray 0x3100 absent
expect tray 0x3101 absent
expect tray 0x3102 absent
expect tray 0x3103 absent
expect tray 0x3104 absent
expect tray 0x3105 absent
expect tray 0x3106 absent
expect tray 0x3107 absent
expect tray 0x3108 absent
expect tray 0x3109 absent
expect tray 0x310A absent
