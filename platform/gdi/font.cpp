/*
 * Turns font descriptions into records holding a sized font from the engine, and finds the font a
 * context draws with. Stock fonts get their records late: fontOf calls installStockFonts when it
 * meets a font without one, then looks the handle up again.
 */
#include "gdi/font.h"

#include <algorithm>

namespace platform::gdi {

namespace {

void setFaceName(LOGFONT& logFont, std::u16string_view name) {
    // One unit is kept for the closing zero, so longer names are cut.
    std::size_t length = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(name.begin(), length, logFont.lfFaceName);
    logFont.lfFaceName[length] = 0;
}

} // namespace

std::shared_ptr<FontRecord> makeFontRecord(const LOGFONT& logFont) {
    auto record = std::make_shared<FontRecord>();
    record->font = FontEngine::instance().font(FontRequest::fromLogFont(logFont));
    return record;
}

LOGFONT stockLogFont(int index) {
    LOGFONT logFont{};
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfQuality = DEFAULT_QUALITY;
    if (index == DEFAULT_GUI_FONT) {
        logFont.lfHeight = -11;
        setFaceName(logFont, u"Tahoma");
    } else {
        logFont.lfHeight = -12;
        setFaceName(logFont, u"System");
    }
    return logFont;
}

void installStockFonts() {
    for (int index : {SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ handle = GetStockObject(index);
        Font* font = findFont(handle);
        // Fonts that already have a record are left alone, which makes repeated calls harmless.
        if (font && !font->record) {
            LOGFONT logFont = stockLogFont(index);
            setStockFont(index, logFont, makeFontRecord(logFont));
        }
    }
}

SizedFont& fontOf(const DeviceContext& dc) {
    Font* font = findFont(dc.font);
    if (font && !font->record) {
        installStockFonts();
        font = findFont(dc.font);
    }
    // Falls back to the system font, installed first so that it has a record to dereference.
    if (!font || !font->record || !font->record->font) {
        installStockFonts();
        font = findFont(GetStockObject(SYSTEM_FONT));
    }
    return *font->record->font;
}

} // namespace platform::gdi
