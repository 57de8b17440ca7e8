# A text from a number shows "Add Sender to Contact" in the message window's menu; the names
# typed into the dialog make one contact, which the console prints.
reg set HKCU\Software\Norv\NorvPlus Settings sz "1111111111111111"
boot
launch "\Windows\norvplus.exe"
wait 9000
sms "+441234567890" "Hello there"
wait 1000
expect window Dialog "Inbox"
button "Menu"
menu "Add Sender to Contact"
wait 200
expect window Dialog "Add sender to contact"
control 1034 set "Jane"
control 1035 set "Doe"
ok
wait 200
expect nowindow Dialog "Add sender to contact"
contacts
