# The divert profile list. Opened with no current profile, no row is marked and ok without a tap
# changes nothing; "Cancel All Diverts" with no current profile changes nothing either. Choosing
# the current profile's row again and ok starts no divert, but editing the current profile and ok
# applies the edited numbers. Renaming a profile to its name in other letter case keeps it; a new
# name is stored.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
reg del HKLM\init Launch50
boot
launch "\Windows\norvplus.exe"
wait 12000
reg set HKCU\Software\Norv\NorvPlus\C2 BUSY sz "+4412345"
reg set HKCU\Software\Norv\NorvPlus\C5 NOANS sz "0800"
gsm forward set busy "+449999"

post __NORVPLUS__ 3004 0 513
wait 500
control 1051
ok
wait 3000
expect nowindow Dialog "Divert Profile"
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 0xFFFFFFFF
expect forward busy "+449999"

post __NORVPLUS__ 3004 0 513
wait 500
button "Cancel All Diverts"
wait 3000
expect nowindow Dialog "Divert Profile"
expect forward busy "+449999"

post __NORVPLUS__ 3004 0 513
wait 500
control 1051 set 2
ok
wait 3000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2
expect forward busy "+4412345"

# The forwarding changes elsewhere; the same row again starts nothing.
gsm forward set busy "+448888"
post __NORVPLUS__ 3004 0 513
wait 500
control 1051
control 1051 set 2
ok
wait 3000
expect forward busy "+448888"

# The current profile edited, then ok with no other choice: the edited numbers go to the line.
post __NORVPLUS__ 3004 0 513
wait 500
button "Edit"
wait 500
expect foreground Dialog "Call Forward Profile"
control 1024 set "+447777"
ok
wait 300
expect foreground Dialog "Divert Profile"
ok
wait 3000
expect reg HKCU\Software\Norv\NorvPlus fwdProfile dword 2
expect forward busy "+447777"

# Renaming in place: a double tap on the first row opens its label editor.
post __NORVPLUS__ 3004 0 513
wait 500
control 1051 set 0
dtap 50 100
type "OFFICE"
key enter
expect reg HKCU\Software\Norv\NorvPlus\C0 Name sz "Office"
dtap 50 100
type "Work"
key enter
expect reg HKCU\Software\Norv\NorvPlus\C0 Name sz "Work"
control 1051
ok
wait 3000
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
