# A short "Settings" text is rewritten as exactly sixteen characters by the first save. The saves
# come from the divert failure box: Retry runs the divert again, whose job saves the settings with
# no profile chosen (-1); Cancel gives the divert up (255).
reg set HKCU\Software\Norv\NorvPlus Settings sz "11"
launch "\Windows\norvplus.exe"
wait 500

post __NORVPLUS__ 1624
wait 100
expect event "messagebox ""Norv Plus for Palk"" ""Unable to access the network. Try divert call later, or disconnect data connection and try again."""
expect reg HKCU\Software\Norv\NorvPlus Settings sz "11"
button "Retry"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "1100000000000000"
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF

post __NORVPLUS__ 1624
wait 100
expect event "Unable to access the network."
button "Cancel"
wait 100
expect reg HKCU\Software\Norv\NorvPlus Settings sz "1100000000000000"
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 255
expect reg HKCU\Software\Norv\NorvPlus OPTION sz "B"
expect reg HKCU\Software\Norv\NorvPlus ShowDate sz "N"
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 0
expect reg HKCU\Software\Norv\NorvPlus fwdinprogress dword 0

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
