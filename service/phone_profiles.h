// The eight phone profiles, kept in the subkeys P0 to P7 of the main key.
#pragma once

// True when the first phone profile's subkey does not exist yet.
bool phoneProfilesMissing();
// Writes the eight default phone profiles and the eight default divert profiles.
void createDefaultProfiles();
// Fills the working copy of the phone profile from subkey P<index>.
void loadPhoneProfile(int index);
