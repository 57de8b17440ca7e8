# The handset's sound settings as putting "Outdoor" (system volume 10, ringer 5, "Vibrate and
# ring") into effect leaves them: full wave-out volume, "InitVol" 5, the default ring tone and the
# script "av0pw3r". Every status cycle finds them matching the current profile and saves nothing;
# the first cycle after the ring tone is changed in the platform's settings stores -1.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 2
# The wave-out volume that the device restores at boot.
reg set HKCU\ControlPanel\Volume Volume dword 0xFFFFFFFF
reg set HKCU\ControlPanel\SoundCategories\Ring InitVol dword 5
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Windows Default .wav"
reg set HKCU\ControlPanel\Sounds\RingTone0 Script sz "av0pw3r"
launch "\Windows\norvplus.exe"
# Start-up delay 8 s, then a cycle every 2 s: 10 s, 12 s, 14 s.
wait 14500
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 2
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Alarm1.wav"
wait 2000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
close __NORVPLUS__
wait 100

# A script that is none of the seven reads as "Ring": "Loud" (10, 5, "Ring") matches it, until the
# ringer volume changes.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 4
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Windows Default .wav"
reg set HKCU\ControlPanel\Sounds\RingTone0 Script sz "av0pw3"
launch "\Windows\norvplus.exe"
wait 14500
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 4
reg set HKCU\ControlPanel\SoundCategories\Ring InitVol dword 4
wait 2000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
