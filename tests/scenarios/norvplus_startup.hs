# The resident program starts with a hidden main window, publishes its status from the first
# status cycle on (start-up delay 8 s, then every 2 s while the phone window is not hooked), saves
# its settings once the line refresh of the first cycle has run, and ends cleanly when its main
# window is closed.
launch "\Windows\norvplus.exe"
windows
expect window __NORVPLUS__
expect nowindow __NORVPLUS__ "Norv Plus for Palk"

wait 7000
expect reg HKCU\Software\Norv\NorvPlus BTRY absent
expect reg HKCU\Software\Norv\NorvPlus Flags absent

wait 4000
expect reg HKCU\Software\Norv\NorvPlus Opr present
expect reg HKCU\Software\Norv\NorvPlus Flags present
expect reg HKCU\Software\Norv\NorvPlus BTRY present
expect reg HKCU\Software\Norv\NorvPlus MEM present
expect reg HKCU\Software\Norv\NorvPlus AVAIL present
expect reg HKCU\Software\Norv\NorvPlus Settings present
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF

# Without a hooked phone window the fast cycle keeps running: a value taken away comes back
# within two seconds.
reg del HKCU\Software\Norv\NorvPlus BTRY
wait 2100
expect reg HKCU\Software\Norv\NorvPlus BTRY present

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
expect nowindow __NORVPLUS__
