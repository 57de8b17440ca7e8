# A built-in program's windows that fill the screen below the taskbar follow the screen as it
# turns, and their controls with them: the Inbox's message window in landscape keeps its Menu
# button in its bottom left corner, where a tap opens the message menu.
boot
sms "+441234567890" "Hello there"
wait 1000
expect window Dialog "Inbox" at 0,26,240,294
rotate 90
wait 300
expect window Dialog "Inbox" at 0,26,320,214
expect window Inbox.MainWnd "Inbox" at 0,26,320,214
expect nowindow PopupMenu
tap 30 230
wait 300
expect window PopupMenu
key escape
wait 300
rotate 0
wait 300
expect window Dialog "Inbox" at 0,26,240,294
expect window Inbox.MainWnd "Inbox" at 0,26,240,294
