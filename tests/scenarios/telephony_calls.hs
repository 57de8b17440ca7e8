# A call on the phone application, heard through the resident program's hooks on it: with
# "vibrate on answer" on, the handset vibrates once when the call is answered; a messenger that was
# signed in when the call came and signed out during it is signed in again after the call, one that
# was signed out before the call is not. When the resident program ends, the phone application and
# the messenger get their own procedures back and keep working.
reg set HKCU\Software\Norv\NorvPlus Settings sz 1111111111111111
messenger credentials on
gprs up
boot
launch "\Windows\instmsgr.exe"
wait 500
messenger signin
wait 2000
launch "\Windows\norvplus.exe"
wait 45000
expect tray 0x310A present

call incoming "+447700900123"
wait 500
expect window MSCprog "Phone"
call answer
wait 1500
expect event "vibrator on"
wait 1000
expect event "vibrator off"
messenger signout
wait 2000
expect tray 0x310A absent
call end
wait 8000
expect tray 0x310A present

# Signed out before the call: it stays signed out.
messenger signout
wait 1000
call incoming "+447700900123"
wait 500
call answer
wait 1500
call end
wait 8000
expect tray 0x310A absent

# Unhooked, both programs still work: the messenger signs in, the phone takes calls.
close __NORVPLUS__
wait 100
expect exit "\Windows\norvplus.exe" 0
messenger signin
wait 2000
call incoming "+447700900124"
wait 500
call answer
wait 1500
call end
wait 5000
expect event "network call ended"
messenger signout
