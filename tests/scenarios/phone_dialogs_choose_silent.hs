# The phone profile shortcut opens the list full screen below the taskbar with the line under its
# title; choosing "Silent" and ok stores it and turns the ringer off through the taskbar's volume
# popup. The status cycles that follow find the handset matching it, until the ring tone changes
# in the platform's settings.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
windows
# The line 20 pixels below the top of the client area, which starts under the 26-pixel taskbar.
expect pixel 0 46 000000
expect pixel 239 46 000000
expect pixel 120 45 FFFFFF
control 1051
control 1051 set 1
control 1051
ok
wait 500
expect nowindow Dialog "Phone Profile"
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 1
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*none*"
wait 31000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 1
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Ring-Bells.wav"
wait 16000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
