# The first start writes the eight phone profiles and the eight divert profiles with their
# defaults; a later start that finds the first phone profile leaves every profile as it is; a start
# that finds it missing writes all sixteen defaults again, over profiles that are there.
reg set HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Mine.wav"
launch "\Windows\norvplus.exe"
wait 500

expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz "Normal"
expect reg HKCU\Software\Norv\NorvPlus\P0 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P0 SYSVOL dword 8
expect reg HKCU\Software\Norv\NorvPlus\P0 PHNVOL dword 4
expect reg HKCU\Software\Norv\NorvPlus\P0 RINGTYPE dword 4
expect reg HKCU\Software\Norv\NorvPlus\P0 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P1 Name sz "Silent"
expect reg HKCU\Software\Norv\NorvPlus\P1 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P1 SYSVOL dword 0
expect reg HKCU\Software\Norv\NorvPlus\P1 PHNVOL dword 0
expect reg HKCU\Software\Norv\NorvPlus\P1 RINGTYPE dword 6
expect reg HKCU\Software\Norv\NorvPlus\P1 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P2 Name sz "Outdoor"
expect reg HKCU\Software\Norv\NorvPlus\P2 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 10
expect reg HKCU\Software\Norv\NorvPlus\P2 PHNVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P2 RINGTYPE dword 4
expect reg HKCU\Software\Norv\NorvPlus\P2 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P3 Name sz "Meeting"
expect reg HKCU\Software\Norv\NorvPlus\P3 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P3 SYSVOL dword 0
expect reg HKCU\Software\Norv\NorvPlus\P3 PHNVOL dword 0
expect reg HKCU\Software\Norv\NorvPlus\P3 RINGTYPE dword 6
expect reg HKCU\Software\Norv\NorvPlus\P3 VIBRATE dword 1
expect reg HKCU\Software\Norv\NorvPlus\P4 Name sz "Loud"
expect reg HKCU\Software\Norv\NorvPlus\P4 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P4 SYSVOL dword 10
expect reg HKCU\Software\Norv\NorvPlus\P4 PHNVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P4 RINGTYPE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P4 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P5 Name sz "User Define 1"
expect reg HKCU\Software\Norv\NorvPlus\P5 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P5 SYSVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P5 PHNVOL dword 2
expect reg HKCU\Software\Norv\NorvPlus\P5 RINGTYPE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P5 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P6 Name sz "User Define 2"
expect reg HKCU\Software\Norv\NorvPlus\P6 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P6 SYSVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P6 PHNVOL dword 2
expect reg HKCU\Software\Norv\NorvPlus\P6 RINGTYPE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P6 VIBRATE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P7 Name sz "User Define 3"
expect reg HKCU\Software\Norv\NorvPlus\P7 Sound sz "Windows Default .wav"
expect reg HKCU\Software\Norv\NorvPlus\P7 SYSVOL dword 5
expect reg HKCU\Software\Norv\NorvPlus\P7 PHNVOL dword 2
expect reg HKCU\Software\Norv\NorvPlus\P7 RINGTYPE dword 0
expect reg HKCU\Software\Norv\NorvPlus\P7 VIBRATE dword 0

expect reg HKCU\Software\Norv\NorvPlus\C0 Name sz "Office"
expect reg HKCU\Software\Norv\NorvPlus\C0 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C0 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C0 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C0 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C1 Name sz "Office 2"
expect reg HKCU\Software\Norv\NorvPlus\C1 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C1 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C1 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C1 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 Name sz "Home"
expect reg HKCU\Software\Norv\NorvPlus\C2 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C2 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C3 Name sz "Home 2"
expect reg HKCU\Software\Norv\NorvPlus\C3 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C3 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C3 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C3 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C4 Name sz "My Friend"
expect reg HKCU\Software\Norv\NorvPlus\C4 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C4 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C4 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C4 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C5 Name sz "User Define 1"
expect reg HKCU\Software\Norv\NorvPlus\C5 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C5 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C5 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C5 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C6 Name sz "User Define 2"
expect reg HKCU\Software\Norv\NorvPlus\C6 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C6 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C6 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C6 BUSY sz ""
expect reg HKCU\Software\Norv\NorvPlus\C7 Name sz "User Define 3"
expect reg HKCU\Software\Norv\NorvPlus\C7 ALL sz ""
expect reg HKCU\Software\Norv\NorvPlus\C7 NA sz ""
expect reg HKCU\Software\Norv\NorvPlus\C7 NOANS sz ""
expect reg HKCU\Software\Norv\NorvPlus\C7 BUSY sz ""

# Start-up loads the profiles but applies none, and saves no settings of its own.
expect reg HKCU\ControlPanel\Sounds\RingTone0 Sound sz "Mine.wav"
expect reg HKCU\Software\Norv\NorvPlus phnProfile absent
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0

# With P0 there, nothing is written again: neither a changed value nor a missing profile.
reg set HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 3
reg set HKCU\Software\Norv\NorvPlus\C1 Name sz "Work"
reg del HKCU\Software\Norv\NorvPlus\P5
reg del HKCU\Software\Norv\NorvPlus\C6
launch "\Windows\norvplus.exe"
wait 500
expect reg HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 3
expect reg HKCU\Software\Norv\NorvPlus\C1 Name sz "Work"
expect reg HKCU\Software\Norv\NorvPlus\P5 Name absent
expect reg HKCU\Software\Norv\NorvPlus\C6 Name absent
close __NORVPLUS__
wait 100

# Without P0 every default comes back, the divert profiles' too.
reg del HKCU\Software\Norv\NorvPlus\P0
launch "\Windows\norvplus.exe"
wait 500
expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz "Normal"
expect reg HKCU\Software\Norv\NorvPlus\P2 SYSVOL dword 10
expect reg HKCU\Software\Norv\NorvPlus\P5 Name sz "User Define 1"
expect reg HKCU\Software\Norv\NorvPlus\C1 Name sz "Office 2"
expect reg HKCU\Software\Norv\NorvPlus\C6 Name sz "User Define 2"
expect reg HKCU\Software\Norv\NorvPlus\C6 BUSY sz ""
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
