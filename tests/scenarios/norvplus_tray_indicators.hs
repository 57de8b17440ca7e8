# The tray indicators with every option on: which icons the resident program shows, with which
# pictures, and how they follow the handset's state from one status cycle to the next.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
power battery 80
power ac on
memory 50000000 30000000
storage 50000000 30000000
launch "\Windows\norvplus.exe"
wait 500

# Until the first status cycle only the main icon is there.
tray
expect tray 3001 picture 101
expect tray 0x3105 absent

# The first status cycle, 10 s after start, brings up the indicators whose condition holds.
wait 9600
tray
expect tray 0x3100 absent
expect tray 0x3101 absent
expect tray 0x3102 absent
expect tray 0x3103 picture 106
expect tray 0x3104 picture 107
expect tray 0x3105 picture 111
expect tray 0x3106 picture 122
expect tray 0x3107 picture 124
expect tray 0x3108 picture \Windows\fexplore.exe#100
expect tray 0x3109 picture \Windows\Calc.exe#100
expect tray 0x310A absent

# Unplugged, the battery shows its level at the next cycle (every 2 s until the phone window is
# hooked).
power ac off
wait 2000
expect event "tray modify __NORVPLUS__ 12549 112"
expect tray 0x3105 picture 112
power battery 50
wait 2000
expect event "tray modify __NORVPLUS__ 12549 114"
power battery 9
wait 2000
expect event "tray modify __NORVPLUS__ 12549 116"
power battery 10
wait 2000
expect event "tray modify __NORVPLUS__ 12549 115"
power battery unknown
power flag none
wait 2000
expect event "tray modify __NORVPLUS__ 12549 112"

# Memory: 80 % free shows four bars, 25 % one, less than 10 % none.
memory 50000000 40000000
storage 50000000 40000000
wait 2000
expect event "tray modify __NORVPLUS__ 12550 117"
memory 50000000 12500000
storage 50000000 12500000
wait 2000
expect event "tray modify __NORVPLUS__ 12550 119"
memory 50000000 4000000
storage 50000000 4000000
wait 2000
expect event "tray modify __NORVPLUS__ 12550 120"

# State indicators come and go with their state, and come back.
alarm 1 on
wait 2000
expect event "tray add __NORVPLUS__ 12544 104"
alarm 1 off
wait 2000
expect event "tray delete __NORVPLUS__ 12544"
expect tray 0x3100 absent
alarm 2 on
wait 2000
expect event "tray add __NORVPLUS__ 12544 104"
gprs up
wait 2000
expect event "tray add __NORVPLUS__ 12545 108"
gprs down
wait 2000
expect event "tray delete __NORVPLUS__ 12545"
tray

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
