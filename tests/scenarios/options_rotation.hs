# The Options dialog turned with the screen: in landscape it is as wide as the screen, the first
# "Others" check box stands a - 2 pixels higher (a, the height of "Alarm On", is 16 here: at 66
# instead of 80) and the Applications list a + 2 higher (at 62 instead of 80); turned back, all
# stands where it stood, the list ending above "Use Large Icons" (at 225) in both. The boxes' frames are black, the dialog's background white.
boot
launch "\Windows\norvplus.exe"
wait 16000
post __NORVPLUS__ 1124
wait 300
expect foreground Dialog "Options"
expect window Dialog "Options" at 0,26,240,268
# The Others page: the first box's frame from (11, 81) to (11, 91).
tap 120 282
expect pixel 11 81 000000
expect pixel 11 91 000000
expect pixel 11 79 FFFFFF
# The Applications page: the list's frame at y 80.
tap 170 282
expect pixel 100 80 000000
expect pixel 100 79 FFFFFF
expect pixel 100 219 000000

rotate 90
wait 300
expect window Dialog "Options" at 0,26,320,190
expect pixel 100 62 000000
expect pixel 100 61 FFFFFF
expect pixel 100 169 000000
expect pixel 100 170 FFFFFF
# The tab strip along the bottom: Others is its third tab.
tap 140 205
expect pixel 11 67 000000
expect pixel 11 77 000000
expect pixel 11 65 FFFFFF

# Turned back, the dialog takes the screen's width by its height less 50, as every dialog of the
# program does on a rotation.
rotate 0
wait 300
expect window Dialog "Options" at 0,26,240,270
expect pixel 11 81 000000
expect pixel 11 67 FFFFFF
tap 170 282
expect pixel 100 221 000000
expect pixel 100 222 FFFFFF
ok
wait 100
expect nowindow Dialog "Options"
