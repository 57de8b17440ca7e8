# Installing the package on an image made without it (run with --no-package): the licence opens
# with Accept disabled until the text is scrolled; Decline changes nothing; Accept installs,
# starts the resident program, enables the Today item and clears the shortcut list. Installing
# again over the running copy ends that copy first; uninstalling closes the program, hides the
# item, clears the list and removes what the package installed.
boot
wait 3000
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" Enabled absent
reg set HKCU\Software\Norv\NorvPlus NoOfApp dword 1
reg set HKCU\Software\Norv\NorvPlus App0 sz "9#calc.exe"

install NorvPlus.cab
expect foreground Dialog "EULA"
expect focus 1000
expect text 1 "Accept"
# Accept is disabled: a tap on it does nothing.
tap 89 274
wait 600
expect window Dialog "EULA"
button "Decline"
wait 500
expect event "install ""Norv Plus"" declined"
expect nowindow Dialog "EULA"
expect reg "HKLM\Software\Packages\Norv Plus" Files absent
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" Enabled absent
expect reg HKCU\Software\Norv\NorvPlus NoOfApp dword 1
expect nowindow __NORVPLUS__

install NorvPlus.cab
# The arrow keys scroll the licence; once it has moved, Accept is enabled.
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
wait 600
button "Accept"
wait 6000
expect event "start \Windows\norvplus.exe"
expect event "today item ""Norv Plus"" shown"
expect event "installed ""Norv Plus"""
expect window __NORVPLUS__
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" Enabled dword 1
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" DLL sz "\Windows\palktoday.dll"
expect reg HKCU\Software\Norv\NorvPlus NoOfApp absent
expect reg HKCU\Software\Norv\NorvPlus App0 absent
expect reg "HKLM\Software\Packages\Norv Plus" Setup sz "\Windows\norvsetup.dll"

# Over the running copy: the copy ends before the files are replaced, a new one starts after.
wait 9000
install NorvPlus.cab
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
key down
wait 600
button "Accept"
wait 6000
expect event "exit \Windows\norvplus.exe 0"
expect event "start \Windows\norvplus.exe"
expect event "installed ""Norv Plus"""
expect window __NORVPLUS__

uninstall "Norv Plus"
expect event "uninstalled ""Norv Plus"""
expect nowindow __NORVPLUS__
expect reg "HKLM\Software\Microsoft\Today\Items\Norv Plus" Enabled absent
expect reg "HKLM\Software\Packages\Norv Plus" Files absent
expect reg HKCU\Software\Norv\NorvPlus NoOfApp absent
