// Font objects: the record behind an HFONT, the stock fonts and the font of a device context.
//
// Stock fonts: SYSTEM_FONT is "System" at 9 points (-12 pixels) and DEFAULT_GUI_FONT "Tahoma" at
// 8 points (-11 pixels), both of normal weight; both draw with the Tahoma-compatible face.
#pragma once

#include <memory>

#include "gdi/dc.h"
#include "gdi/font_engine.h"

namespace platform::gdi {

struct FontRecord {
    std::shared_ptr<SizedFont> font;
};

/// The record of a font description (never null; see font_engine.h for what a missing face does).
std::shared_ptr<FontRecord> makeFontRecord(const LOGFONT& logFont);
/// The description of a stock font (SYSTEM_FONT or DEFAULT_GUI_FONT).
LOGFONT stockLogFont(int index);
/// Gives the two stock fonts their descriptions and records, once per machine (the object table
/// forgets them when it is reset).
void installStockFonts();
/// The font a device context draws with: its selected font, or the system font when the
/// selection is not a usable font.
SizedFont& fontOf(const DeviceContext& dc);

} // namespace platform::gdi
