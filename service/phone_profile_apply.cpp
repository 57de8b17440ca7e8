#include "phone_profile_apply.h"

// FIXME: applying and checking phone profiles is not built: the sound settings are left alone and
// the current profile is never found to differ.

void loadRingToneDirectory() {}

void applyPhoneProfile() {}

void checkPhoneProfile() {}

void vibratePulse() {}
