# Remove Programs lists the installed package; Remove has the installer remove it with its set-up
# library: the resident program closes, the Today item goes and the record with it.
boot
launch "\Windows\norvplus.exe"
wait 2000
launch "\Windows\ctlpnl.exe" "cplmain.cpl,10,0"
wait 500
expect foreground Dialog "Remove Programs"
expect reg "HKLM\Software\Packages\Norv Plus" Setup sz "\Windows\norvsetup.dll"
button "Remove"
wait 5000
expect event "start \Windows\installer.exe"
expect event "uninstalled ""Norv Plus"""
expect nowindow __NORVPLUS__
expect reg "HKLM\Software\Packages\Norv Plus" Setup absent
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" DLL absent
