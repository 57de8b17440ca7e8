# While the Start menu is open over a program that has the focus, the keys are the menu's: down
# highlights its first item and enter starts it.
boot
tap 10 10
menu "Programs"
menu "Calculator"
wait 500
expect foreground Calculator "Calculator"
tap 10 10
key down
key enter
wait 500
expect event "start \Windows\poutlook.exe ""calendar"""
