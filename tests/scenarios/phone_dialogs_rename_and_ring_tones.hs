# Renaming "Normal" in place to the same word in capitals stores nothing and the row keeps its
# text; command 1 in any form but the title bar's leaves the list open. The editor shows the ring
# tone my.ring.wav as "my" and its ">" plays a file of the same name in \Windows before the one in
# the ring tone folder.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
# Row 0 of the list, under its header.
dtap 60 102
wait 200
type "NORMAL"
key enter
wait 200
control 1051
expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz Normal
# The same with a real change.
dtap 60 102
wait 200
type "Quiet"
key enter
wait 200
expect reg HKCU\Software\Norv\NorvPlus\P0 Name sz Quiet
control 1051

send Dialog 273 1 0
expect foreground Dialog "Phone Profile"
control 1051

control 1052 set x
wait 1000
expect foreground Dialog "Phone Profile"
control 1054
control 1016
control 1023
# Items 4 and 5: my.ring.wav and the second Ring-Classic.wav, both from the ring tone folder.
control 1016 set 4
control 1017 set x
wait 500
expect event "play ""\Windows\Rings\my.ring.wav"""
control 1016 set 5
control 1017 set x
wait 2000
expect event "play ""\Windows\Ring-Classic.wav"""
control 1016 set 4
ok
wait 500
expect reg HKCU\Software\Norv\NorvPlus\P0 Sound sz my.ring.wav
ok
wait 500
expect nowindow Dialog "Phone Profile"

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
