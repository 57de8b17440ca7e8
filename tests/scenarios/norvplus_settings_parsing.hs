# How stored settings are read at start-up, seen through the first save (the Cancel answer
# of the divert failure box). Each round starts the program on its own values and ends it.

# A one-character text changes no option.
reg set HKCU\Software\Norv\NorvPlus Settings sz "1"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "0000000000000000"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# Characters other than 1 are off, and positions past the end are off.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus Settings sz "1x1"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "1010000000000000"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# A longer text is cut to sixteen.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus Settings sz "0101010101010101111"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "0101010101010101"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# A text longer than the read buffer counts as absent.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus Settings sz "111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "0000000000000000"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# OPTION: B and S switch large icons, anything else keeps them on.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus OPTION sz "X"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus OPTION sz "B"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus OPTION sz "S"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus OPTION sz "S"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus OPTION sz ""
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus OPTION sz "B"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# ShowDate is on only for an upper-case Y.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus ShowDate sz "y"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus ShowDate sz "N"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus ShowDate sz "Yes"
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus ShowDate sz "Y"
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# -1 is stored as 0xFFFFFFFF and reads back as -1.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0xFFFFFFFF
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

# A profile index of the wrong size counts as absent.
reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus phnProfile binary 03 00
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__

reg del HKCU\Software\Norv\NorvPlus
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 5
launch "\Windows\norvplus.exe"
wait 500
post __NORVPLUS__ 1624
wait 100
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 5
close __NORVPLUS__
wait 100
expect nowindow __NORVPLUS__
