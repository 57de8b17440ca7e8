// The owner's business card: the owner information of the Owner control panel page, read from
// the registry, and the vCard text made from it.
#pragma once

#include <string>

#include "platform/platform.h"

// The owner information of the Owner control panel page, as the last send read it.
struct OwnerInfo {
    WCHAR name[36];
    WCHAR company[36];
    WCHAR address[186];
    WCHAR telephone[25];
    WCHAR email[37];
    WCHAR notes[194];
};
extern OwnerInfo ownerInfo;

// The most bytes qpEncodeUtf8 writes for one UTF-16 unit: three UTF-8 bytes as "=XX" each.
#define QP_BYTES_PER_UNIT 9

// Fills ownerInfo from the registry; a value that cannot be read leaves its fields as they were.
void readOwnerInfo();
// Encodes UTF-16 text as quoted-printable UTF-8 into out, terminated. out must hold
// QP_BYTES_PER_UNIT bytes for each unit of text, and one for the terminator.
void qpEncodeUtf8(const WCHAR* text, char* out);
// The owner's card as vCard 2.1 text, stamped with the device's clock.
std::string vCardOf(const OwnerInfo& owner);
