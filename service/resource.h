// Resource numbers of the resident program, shared by its code and its resource script.
#ifndef NORVPLUS_RESOURCE_H
#define NORVPLUS_RESOURCE_H

#define IDS_DIVERT_FAILED 40035

#endif
