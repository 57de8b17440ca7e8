/*
 * Turns a string into measured lines in stages: split into paragraphs, resolve '&' prefixes, wrap,
 * shorten with an ellipsis, measure. The order matters, because each stage measures or cuts what
 * the one before it left. Text and underline flags are cut together throughout, so each flag stays
 * with its unit. One wrapper object holds the font, tab stop and limit, so the stages measure by
 * the same rules.
 */
#include "gdi/text_layout.h"

#include <algorithm>

namespace platform::gdi {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

/// One line of source text with its prefixes resolved.
TextLine resolvePrefixes(std::u16string_view source, bool prefixes) {
    TextLine line;
    // Carries the mark from a removed '&' to the next unit kept. "&File" gives "File" with F
    // marked, and "&&&x" gives "&x" with only the x marked.
    bool underlineNext = false;
    for (std::size_t i = 0; i < source.size(); ++i) {
        char16_t c = source[i];
        if (prefixes && c == u'&') {
            if (i + 1 < source.size() && source[i + 1] == u'&') {
                ++i; // "&&" is one '&', not underlined
            } else {
                underlineNext = true;
                continue;
            }
        }
        line.text.push_back(c);
        line.underlined.push_back(underlineNext);
        underlineNext = false;
    }
    return line;
}

// Takes the units from begin up to, but not including, end. The width stays 0 until layoutText
// measures the finished line.
TextLine slice(const TextLine& line, std::size_t begin, std::size_t end) {
    TextLine part;
    part.text = line.text.substr(begin, end - begin);
    part.underlined.assign(line.underlined.begin() + static_cast<std::ptrdiff_t>(begin),
                           line.underlined.begin() + static_cast<std::ptrdiff_t>(end));
    return part;
}

// Holds the font by reference, so it must not outlive it; layoutText makes one for the length of a
// call.
class Wrapper {
  public:
    Wrapper(SizedFont& font, int tabStopPx, int limitPx) : m_font(font), m_tab(tabStopPx), m_limit(limitPx) {}

    int width(std::u16string_view text) const { return m_font.width(text, m_tab); }

    /// Splits a paragraph into lines no wider than the limit where it can.
    void wrap(const TextLine& paragraph, std::vector<TextLine>& out) const {
        const std::u16string& text = paragraph.text;
        std::size_t pos = 0;
        while (true) {
            std::u16string_view rest = std::u16string_view(text).substr(pos);
            // Trailing spaces do not count when testing the fit, but the line pushed here keeps
            // them. With a limit of zero or more, an empty paragraph passes at once and becomes
            // one blank line.
            if (width(trimEnd(rest)) <= m_limit) {
                out.push_back(slice(paragraph, pos, text.size()));
                return;
            }
            // The last end of a word (a space after a non-space) whose line still fits.
            std::size_t fitEnd = pos;
            // With 10 pixels a character and a limit of 50, "one two six" first finds "one" at 30,
            // then "one two" at 70 and stops. The lines become "one", "two" and "six". Starting
            // one past pos lets the test look back a unit without leaving the line.
            for (std::size_t i = pos + 1; i < text.size(); ++i) {
                if (text[i] == u' ' && text[i - 1] != u' ') {
                    if (width(std::u16string_view(text).substr(pos, i - pos)) > m_limit) {
                        break;
                    }
                    fitEnd = i;
                }
            }
            if (fitEnd > pos) {
                out.push_back(slice(paragraph, pos, fitEnd));
                pos = fitEnd;
                while (pos < text.size() && text[pos] == u' ') {
                    ++pos;
                }
            } else {
                // No word end fits, so the word itself is broken. At least one unit is taken even
                // if it is too wide, which keeps the loop moving.
                std::size_t count = longestFittingPrefix(std::u16string_view(text).substr(pos));
                out.push_back(slice(paragraph, pos, pos + count));
                pos += count;
                while (pos < text.size() && text[pos] == u' ') {
                    ++pos;
                }
            }
            // A last character wider than the limit ends here. Going round again would add an
            // empty line after it.
            if (pos >= text.size()) {
                return;
            }
        }
    }

    /// Cuts a line that is too wide and ends it in an ellipsis.
    void ellipsize(TextLine& line) const {
        if (width(line.text) <= m_limit) {
            return;
        }
        std::size_t keep = line.text.size();
        // Drops units from the end until the rest fits together with the dots. At 10 pixels a
        // character and a limit of 60, "abcdefgh" shrinks to "abc...". If even the dots are too
        // wide, keep reaches 0 and they stand alone.
        while (keep > 0) {
            --keep;
            // A cut here would leave the first half of a surrogate pair before the dots, so one
            // more unit goes.
            if (keep > 0 && isLowSurrogate(line.text[keep])) {
                continue;
            }
            std::u16string candidate = line.text.substr(0, keep) + std::u16string(kEllipsis);
            if (width(candidate) <= m_limit) {
                break;
            }
        }
        line.text.resize(keep);
        line.underlined.resize(keep);
        line.text += kEllipsis;
        line.underlined.resize(line.text.size(), false);
    }

  private:
    static bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
    static std::u16string_view trimEnd(std::u16string_view text) {
        while (!text.empty() && text.back() == u' ') {
            text.remove_suffix(1);
        }
        return text;
    }

    /// How many units of a word fit the limit: at least one character, never half a pair.
    std::size_t longestFittingPrefix(std::u16string_view word) const {
        // Binary search that relies on a longer prefix never being narrower. The low end starts at
        // 1 without being measured, which guarantees one unit.
        std::size_t low = 1;
        std::size_t high = word.size();
        while (low < high) {
            // Rounding up is needed for the search to end: with low 3 and high 4, rounding down
            // would pick 3 again forever.
            std::size_t middle = (low + high + 1) / 2;
            if (width(word.substr(0, middle)) <= m_limit) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        // The cut would split a pair, so it moves back a unit. At 1 there is nothing to move back
        // to, and the whole pair is taken although it may be too wide.
        if (low < word.size() && isLowSurrogate(word[low])) {
            low = low > 1 ? low - 1 : low + 1;
        }
        return low;
    }

    SizedFont& m_font;
    int m_tab;
    int m_limit;
};

} // namespace

TextBlock layoutText(SizedFont& font, std::u16string_view text, UINT format, int limitPx) {
    TextBlock block;
    block.lineHeight = font.metrics().height;
    // An average width of 6 puts the stops 48 pixels apart. The minimum of 1 keeps the stop from
    // becoming 0, which would turn tabs into plain characters.
    block.tabStopPx = (format & DT_EXPANDTABS) ? 8 * std::max(1, font.metrics().aveCharWidth) : 0;
    bool singleLine = (format & DT_SINGLELINE) != 0;
    bool prefixes = (format & DT_NOPREFIX) == 0;
    Wrapper wrapper(font, block.tabStopPx, limitPx);

    std::vector<std::u16string_view> paragraphs;
    if (singleLine) {
        if (!text.empty()) {
            paragraphs.push_back(text);
        }
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "a\r\n\r\nb" gives "a", an empty paragraph and "b": the second unit of each "\r\n"
            // is skipped so that it does not count as another break.
            if (text[i] == u'\r' || text[i] == u'\n') {
                paragraphs.push_back(text.substr(start, i - start));
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
        if (start < text.size()) {
            paragraphs.push_back(text.substr(start));
        }
    }

    for (std::u16string_view paragraph : paragraphs) {
        // Prefixes go before wrapping, so a removed '&' takes no width and cannot affect where a
        // line breaks.
        TextLine line = resolvePrefixes(paragraph, prefixes);
        if ((format & DT_WORDBREAK) && !singleLine) {
            wrapper.wrap(line, block.lines);
        } else {
            block.lines.push_back(std::move(line));
        }
    }
    // Widths are taken after any shortening, since DrawText aligns lines and fills backgrounds by
    // them.
    for (TextLine& line : block.lines) {
        if (format & DT_END_ELLIPSIS) {
            wrapper.ellipsize(line);
        }
        line.width = wrapper.width(line.text);
        block.width = std::max(block.width, line.width);
    }
    return block;
}

} // namespace platform::gdi
