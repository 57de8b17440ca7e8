// Sending the owner's business card.
#pragma once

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

// Shows the business card menu at a screen point; (0, 0) is its default place.
void showCardMenu(int x, int y);
// Writes the owner's card as a vCard file and sends it by infrared.
void sendCardByInfrared();
// Fills ownerInfo from the registry; a value that cannot be read leaves its fields as they were.
void readOwnerInfo();
// Encodes UTF-16 text as quoted-printable UTF-8 into out, terminated. out must hold
// QP_BYTES_PER_UNIT bytes for each unit of text, and one for the terminator.
void qpEncodeUtf8(const WCHAR* text, char* out);
