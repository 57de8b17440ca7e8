#include "phone_profiles.h"

// FIXME: the phone profile store is not built: no profile is read or written.

bool phoneProfilesMissing() {
    // Reporting the profiles as present keeps start-up from writing defaults that nothing reads.
    return false;
}

void createDefaultProfiles() {}

void loadPhoneProfile(int) {}
