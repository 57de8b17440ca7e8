# The Add Application Shortcut dialog from the Options dialog's Applications page: a tree of the
# four roots, sorted (Games, My Documents, Programs, Settings), with the Start Menu's shortcuts
# and the Programs folder's under Programs and the built-in items under Settings. Ticked items
# that are not yet in the list are appended; OK with nothing new ticked adds nothing.
# In the tree (at 9,50) a row is 17 pixels high; a root's button is at x 16, an item's check
# box at x 48.
boot
launch "\Windows\norvplus.exe"
# Past the start, while the program brings the Today screen forward until it has found the
# phone application's window.
wait 16000
post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
# The Applications page and its Add button.
tap 170 282
control 1043
tap 155 258
wait 300
expect foreground Dialog "Add Application Shortcut"
expect focus 1049
# The roots' folder icons, one under the other.
expect pixel 48 62 F8D048
expect pixel 48 79 F8D048
expect pixel 48 96 F8D048
expect pixel 48 113 F8D048
# Programs opens: Calculator (already in the list) and Contacts, a shortcut of the Start Menu
# folder itself, are ticked.
tap 16 94
tap 48 178
tap 48 212
# Programs closes and Settings opens: Screen, its ninth item, is ticked.
tap 16 94
tap 16 111
tap 48 263
ok
wait 300
expect foreground Dialog "Options"
# The two new entries are listed after the five default ones.
control 1043
ok
wait 100
expect reg HKCU\Software\Norv\NorvPlus NoOfApp dword 7
expect reg HKCU\Software\Norv\NorvPlus App5 sz "Contacts.lnk"
expect reg HKCU\Software\Norv\NorvPlus App6 sz "*.4"

# Again, ticking only what the list holds: nothing is added and nothing is stored by Cancel.
post __NORVPLUS__ 3001 1 513
wait 300
tap 150 275
wait 300
tap 170 282
tap 155 258
wait 300
tap 16 94
tap 48 212
ok
wait 300
expect foreground Dialog "Options"
control 1043
close Dialog "Options"
wait 300
expect reg HKCU\Software\Norv\NorvPlus NoOfApp dword 7
expect reg HKCU\Software\Norv\NorvPlus App7 absent
