// Resource numbers of the resident program, shared by its code and its resource script.

#define IDS_DIVERT_FAILED 40035
