#include "divert_profiles.h"

void loadDivertProfile(int) {
    // FIXME: the divert profile store is not built: no profile is read.
}
