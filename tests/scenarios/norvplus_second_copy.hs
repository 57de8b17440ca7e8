# A second start while the first copy runs ends with exit code 0 after its five attempts (about
# 2.5 s) and leaves the first copy running and answering.
launch "\Windows\norvplus.exe"
wait 1000
launch "\Windows\norvplus.exe"
wait 3000
ended
expect exit "\Windows\norvplus.exe" 0
ps
expect window __NORVPLUS__

# The first copy still handles requests.
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 255
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__
