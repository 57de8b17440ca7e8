// Resource numbers of the resident program, shared by its code and its resource script.
#ifndef NORVPLUS_RESOURCE_H
#define NORVPLUS_RESOURCE_H

// The first of eight consecutive strings each: the default phone profile names, the default divert
// profile names; and of seven: the ring scripts and the ring type names, by ring type.
#define IDS_PHONE_PROFILE_NAME 40004
#define IDS_DIVERT_PROFILE_NAME 40012
#define IDS_RING_SCRIPT 40021
#define IDS_RING_TYPE_NAME 40028
#define IDS_DIVERT_FAILED 40035

#endif
