# Every status cycle checks the current phone profile against the handset's sound settings. While
# they match, nothing is saved; the first cycle after the user changes the ring tone in the
# platform's settings stores -1 as "phnProfile". The ring tone markers of the vibrate-only and
# silent settings compare without regard to case.

# "Meeting" (vibrate only) against the marker in capitals.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 3
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*VIBRATE*"
launch "\Windows\norvplus.exe"
# Start-up delay 8 s, then a cycle every 2 s: 10 s, 12 s, 14 s.
wait 14500
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 3
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Alarm1.wav"
wait 2000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
# With no profile in effect nothing is checked, so nothing is saved again.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 7
wait 4000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 7
close __NORVPLUS__
wait 100

# "Silent" against the silent marker; the vibrate marker does not stand for it.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 1
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*None*"
launch "\Windows\norvplus.exe"
wait 14500
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 1
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "*vibrate*"
wait 2000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
close __NORVPLUS__
wait 100

# A mismatch found by the very first cycle is not saved by the cycle; the line refresh that the
# first cycle starts saves the settings a moment later, and with them the mismatch.
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 3
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Alarm1.wav"
launch "\Windows\norvplus.exe"
wait 10200
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 3
wait 4300
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
