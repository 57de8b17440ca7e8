// The eight divert profiles, kept in the subkeys C0 to C7 of the main key.
#pragma once

// Fills the working copy of the divert profile from its subkey; index 0 to 7, or -1 for none.
void loadDivertProfile(int index);
