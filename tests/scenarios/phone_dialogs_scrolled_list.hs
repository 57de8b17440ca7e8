# Turned to landscape, the phone profile list holds more rows than it shows: the list's scroll bar
# stands at its right edge from top to bottom, the column header stops at it, and the bar's arrow,
# track and thumb move the rows; a tap on the first row shown then picks the row scrolled there.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
boot
launch "\Windows\norvplus.exe"
wait 10500
trayclick 0x3104
wait 1000
expect foreground Dialog "Phone Profile"
rotate 90
wait 500
# The list spans x 8 to 311 and y 76 to 182; its bar takes x 299 to 311, arrows 13 pixels high.
expect pixel 297 80 C0C0C0
expect pixel 299 80 000000
expect pixel 300 80 FFFFFF
# The thumb's top edge is at the top of the track.
expect pixel 305 89 000000
# The down arrow scrolls a row: the track shows where the thumb was.
tap 305 176
expect pixel 305 89 E0E0E0
# The thumb dragged to the bottom shows the last rows.
down 305 100
move 305 140
move 305 200
up 305 200
expect pixel 305 169 000000
# The first row shown is now the fourth profile: tapped and confirmed, it is the one stored.
tap 100 102
ok
wait 500
expect nowindow Dialog "Phone Profile"
expect reg HKCU\Software\Norv\NorvPlus phnProfile dword 3
