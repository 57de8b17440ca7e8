// Lines of DrawText: prefixes, line breaks, word wrapping, tabs and end ellipses, measured with a
// sized font. Drawing them is text_draw's job.
//
// Rules, given the format flags:
//  - Without DT_NOPREFIX, '&' is removed and underlines the character after it; "&&" stays one
//    '&'; a '&' at the very end is dropped.
//  - Without DT_SINGLELINE, "\r\n", "\n" and "\r" end a line; a break at the very end of the text
//    starts no further line. With DT_SINGLELINE they are characters like any other.
//  - With DT_WORDBREAK (and not DT_SINGLELINE), a line wider than the limit breaks after the last
//    word that fits, and the spaces at the break are dropped; a word wider than the limit on its
//    own breaks inside, after as many characters as fit (at least one).
//  - With DT_EXPANDTABS a tab moves to the next multiple of eight average character widths.
//  - With DT_END_ELLIPSIS a line still wider than the limit is cut and ends in "...".
// Empty text has no lines: width and height 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gdi/font_engine.h"

namespace platform::gdi {

struct TextLine {
    std::u16string text;
    std::vector<bool> underlined; // one flag per UTF-16 unit of text
    int width = 0;
};

struct TextBlock {
    std::vector<TextLine> lines;
    int lineHeight = 0;
    int tabStopPx = 0; // 0: tabs are plain characters
    int width = 0;     // of the widest line
    int height() const { return lineHeight * static_cast<int>(lines.size()); }
};

/// Lays text out for DrawText's format; limitPx is the width that word breaks and ellipses fit
/// the lines to.
TextBlock layoutText(SizedFont& font, std::u16string_view text, UINT format, int limitPx);

} // namespace platform::gdi
