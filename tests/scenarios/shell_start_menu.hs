# A tap on the Start flag opens the Start menu below it with the shortcut files of the Start Menu
# folder, then the Programs submenu with those of its Programs folder, and Settings; the item
# chosen starts its shortcut's target with its arguments (a colon name through the shell's
# application index) and comes to the front.
boot
tap 10 10
menu "Programs"
menu "Calculator"
wait 500
expect foreground Calculator "Calculator"
# While the menu is open over a program that has the focus, the keys are the menu's: down
# highlights its first item and enter starts it.
tap 10 10
key down
key enter
wait 500
expect event "start \Windows\poutlook.exe ""calendar"""
tap 10 10
menu "Programs"
menu "File Explorer"
wait 500
expect foreground FExplore "File Explorer"
# Tasks.lnk names the program and its argument.
tap 10 10
menu "Tasks"
wait 500
expect event "start \Windows\poutlook.exe ""tasks"""
# Contacts.lnk names the application index's :MSCONTACTS, with an icon part that is not started.
tap 10 10
menu "Contacts"
wait 500
expect event "start \Windows\poutlook.exe ""contacts"""
tap 10 10
menu "Settings"
wait 500
expect event "start \Windows\ctlpnl.exe"
