# The taskbar's volume icon: a tap opens the volume popup below the bar; its Vibrate and Off buttons
# write the ring tone markers, the popup goes after each, and the icon shows the state; On rings
# with the ring tone again. A second tap on the icon closes the popup, as does a tap elsewhere.
boot
reg get HKCU\ControlPanel\Sounds\RingTone0 Sound
# The normal icon: a sound wave white at (173, 9).
expect pixel 173 9 FFFFFF

tap 168 10
expect window Dialog "Volume"
button "Vibrate"
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*vibrate*"
expect nowindow Dialog "Volume"
expect pixel 173 9 FFDC00

tap 168 10
button "Off"
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*none*"
expect nowindow Dialog "Volume"
expect pixel 172 12 FF0000

tap 168 10
button "On"
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Ring-Classic.wav"
expect pixel 173 9 FFFFFF

tap 168 10
expect window Dialog "Volume"
tap 168 10
expect nowindow Dialog "Volume"
tap 168 10
tap 120 250
expect nowindow Dialog "Volume"
expect foreground DesktopExplorerWindow
