# Start > Settings opens the control panel's Settings window, the pages listed by name; a tap on a
# name opens that page in front. In landscape the names take two columns and the taps follow them.
boot
tap 10 10
menu "Settings"
wait 500
expect foreground CplSettings "Settings"
expect window CplSettings "Settings" at 0,26,240,294
# "Phone" is the eleventh name: 28 + 10 * 20 + 10 pixels below the window's top.
tap 40 264
wait 500
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,20,1"""
expect window CPL_Phone "Phone"
# Start > Settings again brings the open Settings window forward.
tap 10 10
menu "Settings"
wait 500
expect foreground CplSettings "Settings"
rotate 90
wait 300
expect window CplSettings "Settings" at 0,26,320,214
# Remove Programs, the fifth name of the first column.
tap 40 144
wait 500
expect foreground Dialog "Remove Programs"
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,10,0"""
