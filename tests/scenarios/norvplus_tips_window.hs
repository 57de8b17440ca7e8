# The tips window of the battery and memory indicators: its text, where it sits, how it looks,
# when it goes and what a tap on it opens.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
# Without the phone application the status cycle keeps its 2-second period.
reg del HKLM\init Launch50
boot
power battery 87
launch "\Windows\norvplus.exe"
wait 10500

# Sized to its text in bold 9 pt Tahoma (82 x 14 for this text), centred across the screen
# ((240 - 82) / 2 = 79) with its bottom edge 27 pixels above the bottom of the screen
# (320 - 14 - 27 = 279).
trayclick 0x3105
windows
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Battery: 87%"""
# The outline is the tooltip colour FFFFE1 with each component cut to its low six bits; inside it
# the tooltip colour. The pixels just outside are the Today screen's.
expect pixel 79 279 3F3F21
expect pixel 160 279 3F3F21
expect pixel 79 292 3F3F21
expect pixel 160 292 3F3F21
expect pixel 80 280 FFFFE1
expect pixel 78 285 FFFFFF
expect pixel 161 285 FFFFFF
expect pixel 120 278 FFFFFF
expect pixel 120 293 FFFFFF

# Left alone, it goes after four seconds.
wait 3900
expect window PALKAOTips ""
wait 200
expect nowindow PALKAOTips

# Tapped, it opens the power page of the control panel, which takes the foreground and so closes
# the tip.
trayclick 0x3105
tap 120 285
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,3"""
expect window Dialog "Power"
expect nowindow PALKAOTips
close Dialog "Power"

# The memory tip opens the memory page.
trayclick 0x3106
expect window PALKAOTips ""
expect event "drawn PALKAOTips ""Memory: 50% 32.0M"""
tap 120 285
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,4"""
expect window Dialog "Memory"
expect nowindow PALKAOTips
close Dialog "Memory"

# Another window coming to the front closes the tip as well.
trayclick 0x3105
expect window PALKAOTips
launch "\Windows\calc.exe"
wait 100
expect nowindow PALKAOTips

close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
