# A tap on the Start flag opens the Start menu below it; the program chosen there starts and comes
# to the front.
boot
tap 10 10
menu "Calculator"
wait 500
expect foreground Calculator "Calculator"
tap 10 10
menu "File Explorer"
wait 500
expect foreground FExplore "File Explorer"
