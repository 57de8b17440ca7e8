# "Outdoor" edited through the editor back to full volumes and "Vibrate and ring", then chosen:
# both volume words take 65535 in each half, the ringer step is 5 and the script "av0pw3r"; the
# status cycles find the handset matching it.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 10500
# Outdoor as some earlier edit left it.
reg set HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 3
reg set HKCU\Software\Norv\NorvPlus\P2 PHNVOL dword 1
reg set HKCU\Software\Norv\NorvPlus\P2 RINGTYPE dword 0
trayclick 0x3104
wait 1000
control 1051 set 2
control 1052 set x
wait 1000
expect foreground Dialog "Phone Profile"
control 1054
control 1014
control 1014 set 10
control 1015 set 5
control 1064 set 4
control 1014
ok
wait 500
expect reg HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 10
expect reg HKCU\Software\Norv\NorvPlus\P2 PHNVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P2 RINGTYPE dword 4
expect reg HKCU\Software\Norv\NorvPlus\P2 Name sz Outdoor
control 1051
ok
wait 500
expect nowindow Dialog "Phone Profile"
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 2
expect reg HKCU\ControlPanel\Volume Volume dword 0xFFFFFFFF
expect reg HKCU\ControlPanel\Volume Ringer dword 0xFFFFFFFF
expect reg HKCU\ControlPanel\SoundCategories\Ring InitVol dword 5
expect reg HKCU\ControlPanel\Sounds\RingTone0 Script sz av0pw3r
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Windows Default .wav"
wait 31000
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 2

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
