// The text calls: fonts, metrics, extents, ExtTextOut and DrawText.
//
// Text is positioned by the top-left corner of its cell (the platform's default text alignment):
// the baseline lies the font's ascent below it. The background mode OPAQUE fills each drawn cell
// (the run's width by the font's height) with the background colour before the glyphs.
#include <algorithm>

#include "gdi/font.h"
#include "gdi/text_draw.h"
#include "gdi/text_layout.h"
#include "platform/kernel.h"

namespace platform::gdi {

namespace {

// Coordinates beyond this are cut to it, so that no arithmetic on them can overflow; a surface is
// far smaller.
constexpr int kCoordinateLimit = 1 << 24;

// Arguments widen to long long before the clamp, so the cut itself cannot overflow. A coordinate
// of 20,000,000 becomes 16,777,216, and sums of a few such values still fit an int.
int limited(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kCoordinateLimit, kCoordinateLimit));
}

RECT limited(const RECT& rect) {
    return RECT{limited(rect.left), limited(rect.top), limited(rect.right), limited(rect.bottom)};
}

// A null pointer gives an empty view whatever the length, so no view is ever built over null.
std::u16string_view textOf(LPCWSTR text, std::size_t length) {
    return text ? std::u16string_view(text, length) : std::u16string_view{};
}

// Null counts as 0 units, so DrawText with null text and a negative length lays out empty text
// instead of reading through the pointer.
std::size_t terminatedLength(LPCWSTR text) {
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

/// Underlines the marked characters of a line drawn at (x, y).
void drawUnderlines(const DrawTarget& target, SizedFont& font, const TextLine& line, int tabStopPx, int x,
                    int y, COLORREF color, const RECT* clip) {
    const FontMetrics& metrics = font.metrics();
    int thickness = std::max(1, font.emPx() / 14);
    // The line starts half the descent below the baseline: a descent of 5 puts it 2 pixels down,
    // and at least 1 pixel always separates them.
    int top = y + metrics.ascent + std::max(1, metrics.descent / 2);
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (!line.underlined[i]) {
            continue;
        }
        // Only the first unit of a surrogate pair carries the mark, so the range takes in the low
        // half too and the underline spans the whole character.
        std::size_t next = i + 1;
        if (next < line.text.size() && line.text[next] >= 0xDC00 && line.text[next] < 0xE000) {
            ++next;
        }
        std::u16string_view text(line.text);
        // Both edges are measured from the start of the line, not from the character alone,
        // because a tab's width depends on where it begins.
        int from = font.width(text.substr(0, i), tabStopPx);
        int to = font.width(text.substr(0, next), tabStopPx);
        fillText(target, RECT{x + from, top, x + to, top + thickness}, color, clip);
    }
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insertFont(*font, makeFontRecord(*font));
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The fields are filled by position, so their order here has to match the declaration of
    // TEXTMETRIC.
    const FontMetrics& m = fontOf(*context).metrics();
    *metrics = TEXTMETRIC{m.height,          m.ascent,       m.descent,      m.internalLeading,
                          m.externalLeading, m.aveCharWidth, m.maxCharWidth, m.weight};
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int length, LPSIZE size) {
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Null text passes only with length 0, where it is measured as an empty view.
    if (!size || length < 0 || (!text && length > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SizedFont& font = fontOf(*context);
    size->cx = font.width(textOf(text, static_cast<std::size_t>(length)));
    size->cy = font.metrics().height;
    return TRUE;
}

// Paints from back to front: the opaque rectangle, the background of the text cell, then the
// glyphs. Each step would cover the later ones if the order changed.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                const int* dx) {
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    if (!text && length > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DeviceContext& context = *target.dc;
    // The cut comes before the run's width and the font's height are added below, so those sums
    // stay in range.
    x = limited(x);
    y = limited(y);
    RECT box = rect ? limited(*rect) : RECT{};
    // Clipping needs both the flag and a rectangle. Without the rectangle the box is all zeros and
    // would cut everything away, so the clip stays null.
    const RECT* clip = (options & ETO_CLIPPED) && rect ? &box : nullptr;
    // This runs before the test for empty text, so a call with no characters can still be used to
    // fill a rectangle.
    if ((options & ETO_OPAQUE) && rect) {
        fillText(target, box, context.bkColor, nullptr);
    }
    if (length == 0) {
        return TRUE;
    }
    SizedFont& font = fontOf(context);
    // The caller's spacing goes into the layout, so the background below covers the width that the
    // layout worked out with it.
    TextRun run = font.layout(textOf(text, length), dx);
    if (context.bkMode == OPAQUE) {
        fillText(target, RECT{x, y, x + run.width, y + font.metrics().height}, context.bkColor, clip);
    }
    drawRun(target, run, x, y, font.metrics().ascent, context.textColor, clip);
    reportWindowText(context, textOf(text, length));
    return TRUE;
}

// One layout serves both measuring and drawing, so the size reported with DT_CALCRECT comes from
// the same lines that a drawing call with the same format and rectangle puts out.
int DrawText(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    if (!rect || (!text && length > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t count = length < 0 ? terminatedLength(text) : static_cast<std::size_t>(length);
    bool measureOnly = (format & DT_CALCRECT) != 0;
    DrawTarget target;
    DeviceContext* context = nullptr;
    // Measuring needs only the context, for its font. Drawing needs a complete target, whose
    // context is then used in the same way.
    if (measureOnly) {
        context = findDC(dc);
        if (!context) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    } else {
        target = drawTarget(dc);
        if (!target) {
            return 0;
        }
        context = target.dc;
    }
    SizedFont& font = fontOf(*context);
    // A copy is kept because measuring writes to the caller's rectangle, and because the clip
    // below points to this box.
    const RECT box = limited(*rect);
    TextBlock block = layoutText(font, textOf(text, count), format, box.right - box.left);
    int height = block.height();
    // Only right and bottom change. Three lines of 16 pixels in a box with top 10 give bottom 58
    // and return 48, with nothing drawn.
    if (measureOnly) {
        rect->right = box.left + block.width;
        rect->bottom = box.top + height;
        return height;
    }

    int top = box.top;
    bool singleLine = (format & DT_SINGLELINE) != 0;
    if (singleLine && (format & DT_VCENTER)) {
        top = box.top + (box.bottom - box.top - height) / 2;
    } else if (singleLine && (format & DT_BOTTOM)) {
        top = box.bottom - height;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &box;
    int y = top;
    for (const TextLine& line : block.lines) {
        int x = box.left;
        // DT_CENTER wins when DT_RIGHT is set too. A line wider than the box starts left of it in
        // both cases, and the clip, unless switched off, cuts what sticks out.
        if (format & DT_CENTER) {
            x = box.left + (box.right - box.left - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = box.right - line.width;
        }
        if (context->bkMode == OPAQUE) {
            fillText(target, RECT{x, y, x + line.width, y + block.lineHeight}, context->bkColor, clip);
        }
        // The tab stop has to be the one the block was measured with, or the glyphs would not
        // match the line's width and underlines.
        TextRun run = font.layout(line.text, nullptr, block.tabStopPx);
        drawRun(target, run, x, y, font.metrics().ascent, context->textColor, clip);
        drawUnderlines(target, font, line, block.tabStopPx, x, y, context->textColor, clip);
        y += block.lineHeight;
    }
    // The source text is reported, with its '&' marks and line breaks, not the lines made from it.
    reportWindowText(*context, textOf(text, count));
    // Vertically placed single lines report where their text ends below the rectangle's top.
    return singleLine && (format & (DT_VCENTER | DT_BOTTOM)) ? top - box.top + height : height;
}
