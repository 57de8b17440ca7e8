// Putting a phone profile into effect on the handset's sound settings, and checking that the
// handset still matches it.
#pragma once

// Finds the folder of the ring tones; called once at start-up.
void loadRingToneDirectory();
// Puts the working copy of the phone profile into effect.
void applyPhoneProfile();
// Sets the current phone profile to -1 when the handset's sound state no longer matches it.
void checkPhoneProfile();
// One short pulse of the vibrator.
void vibratePulse();
