# The Today screen with the system's Today item below its date and owner lines, showing what the
# resident program publishes: the item's icon, both tabs, the date, the gauges with their pixel
# digits, the alarm, rotation, phone and divert buttons, the operator and profile names; then the
# Applications page with the default shortcuts' icons, and a tap that starts one of them.
reg set HKCU\Software\Norv\NorvPlus ShowDate sz Y
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
reg set HKCU\Software\Norv\NorvPlus Flags sz 0100
reg set HKCU\Software\Norv\NorvPlus BTRY dword 80
reg set HKCU\Software\Norv\NorvPlus MEM dword 45
reg set HKCU\Software\Norv\NorvPlus AVAIL dword 20971520
reg set HKCU\Software\Norv\NorvPlus Opr sz "Home Net"
reg set HKCU\Software\Norv\NorvPlus phnProfile dword 1
reg set HKCU\Software\Norv\NorvPlus\P1 Name sz Silent
reg set HKCU\Software\Norv\NorvPlus fwdProfile dword 2
reg set HKCU\Software\Norv\NorvPlus\C2 Name sz Home
reg set HKCU\Software\Norv\NorvPlus\C2 NA sz "+15550100"
boot
expect window DesktopExplorerWindow "Desktop"
expect event "today item ""Norv Plus"" shown"
# Two refreshes: the first measures battery and memory itself, the second reads them.
wait 4100
expect event "today repaint ""Norv Plus"""
# The item icon (blue), the tab line, the gauge frame, the alarm bell (yellow) and the divert
# profile's arrow (orange).
expect pixel 9 77 2050C0
expect pixel 10 88 6080C0
expect pixel 23 92 000000
expect pixel 70 100 F0C020
expect pixel 154 105 F08020

# The Applications page: the business card, File Explorer and Calculator links, Beam, Backlight.
tap 120 78
wait 100
expect pixel 230 115 FFFFFF
tap 90 106
wait 300
expect event "start \Windows\calc.exe"
