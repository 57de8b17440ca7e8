# The divert profile shortcut needs divert profiles to be enabled as well as its own option; the
# other shortcuts need only theirs.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111011
boot
launch "\Windows\norvplus.exe"
wait 10500
expect tray 3001 present
expect tray 0x3103 absent
expect tray 0x3104 picture 107
expect tray 0x3105 picture 112
expect tray 0x3106 picture 118

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
