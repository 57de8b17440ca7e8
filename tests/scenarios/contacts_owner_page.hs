# The Owner page edits what the business card is made of. A fresh image has no owner, so the card
# shortcut opens the page and asks for one; the name, company and two-line address typed there go
# out in the card Beam sends, and the page shows them again when it next opens.
reg set HKCU\Software\Norv\NorvPlus Settings sz "1111111111111111"
boot
launch "\Windows\norvplus.exe"
wait 1000
post __NORVPLUS__ 3006 0 513
wait 1000
expect event "start \Windows\ctlpnl.exe ""cplmain.cpl,2"""
expect event "messagebox ""Norv Plus for Palk"" ""Please enter owner information first."""
button "OK"
wait 200
expect foreground Dialog "Owner Information"
control 4101 set "Jane"
control 4102 set "Café"
tap 150 170
type "1 High St"
key enter
type "Town"
ok
wait 300
expect nowindow Dialog "Owner Information"
post __NORVPLUS__ 3006 0 513
wait 1000
# 289 bytes: the card with ORG Caf=C3=A9 and ADR ;;1 High St=0D=0ATown;;;;;
expect event "beam ""\Windows\Jane.vcf"" 289 bytes"
launch "\Windows\ctlpnl.exe" "cplmain.cpl,2"
wait 500
expect text 4101 "Jane"
expect text 4102 "Café"
