/*
 * Keeps an edit field's text and selection consistent through insertions, deletions and undo, and
 * splits the text into display lines. Typing, backspace and forward delete all end in
 * replaceSelection, which applies the case rule, the single-line cut and the limit, saves the undo
 * state and then places the caret through select. Lines are not stored: they are computed on each
 * request from the text and the caller's measuring function, so a list of lines is stale after any
 * edit. Positions count UTF-16 units.
 */
#include "user/controls/edit_buffer.h"

#include <algorithm>

namespace platform::user::controls {
namespace {

bool breakAt(const std::u16string& text, std::size_t position) {
    // The bound is checked first, so the last character and positions past the end answer false.
    return position + 1 < text.size() && text[position] == u'\r' && text[position + 1] == u'\n';
}

void applyCase(std::u16string& text, TextCase textCase) {
    // Only the ASCII letters change; accented letters stay as typed.
    if (textCase == TextCase::Upper) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; });
    } else if (textCase == TextCase::Lower) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; });
    }
}

} // namespace

void EditBuffer::setText(std::u16string text) {
    m_text = std::move(text);
    m_anchor = 0;
    m_caret = 0;
    m_modified = false;
    m_canUndo = false;
}

std::u16string EditBuffer::selectedText() const {
    return m_text.substr(selectionStart(), selectionEnd() - selectionStart());
}

void EditBuffer::select(std::size_t anchor, std::size_t caret) {
    std::size_t size = m_text.size();
    // A position never sits inside a line break.
    auto settle = [&](std::size_t at) {
        // In "a\r\nb" position 2 lies between the two break characters and moves back to 1, while
        // 3, after the break, stays. Positions past the end are clamped first.
        at = std::min(at, size);
        return at > 0 && breakAt(m_text, at - 1) ? at - 1 : at;
    };
    m_anchor = settle(anchor);
    m_caret = settle(caret);
}

Replaced EditBuffer::replaceSelection(std::u16string insert, const EditRules& rules, Undoable undoable) {
    applyCase(insert, rules.textCase);
    if (rules.lines == Lines::Single) {
        // A single line keeps no line breaks: text that has one stops there.
        auto brk = insert.find_first_of(u"\r\n");
        if (brk != std::u16string::npos) {
            insert.resize(brk);
        }
    }
    std::size_t start = selectionStart();
    std::size_t end = selectionEnd();
    // The selected text makes room for what replaces it. With a limit of 10, 8 characters and 3 of
    // them selected, 5 are kept and 5 fit, so 7 incoming characters are cut to 5. A text already
    // over the limit leaves no room but can still be deleted from.
    std::size_t kept = m_text.size() - (end - start);
    std::size_t room = m_limit > kept ? m_limit - kept : 0;
    Replaced result;
    result.truncated = insert.size() > room;
    if (result.truncated) {
        insert.resize(room);
        // The cut may have fallen inside a "\r\n"; the stray "\r" goes too.
        if (!insert.empty() && insert.back() == u'\r') {
            insert.pop_back();
        }
    }
    // Nothing to insert or delete: the saved undo state and the modified flag stay as they were,
    // though truncated may still be set.
    if (insert.empty() && start == end) {
        return result;
    }
    if (undoable == Undoable::Yes) {
        m_undoText = m_text;
        m_undoAnchor = m_anchor;
        m_undoCaret = m_caret;
        m_canUndo = true;
    }
    m_text.replace(start, end - start, insert);
    m_modified = true;
    select(start + insert.size(), start + insert.size());
    result.changed = true;
    return result;
}

Replaced EditBuffer::backspace(const EditRules& rules) {
    if (!hasSelection()) {
        if (m_caret == 0) {
            return {};
        }
        // Deleting is replacing: the anchor moves back over one character or a whole break, and
        // the range so selected is replaced with nothing.
        m_anchor = before(m_caret);
    }
    return replaceSelection(u"", rules, Undoable::Yes);
}

Replaced EditBuffer::deleteForward(const EditRules& rules) {
    if (!hasSelection()) {
        if (m_caret >= m_text.size()) {
            return {};
        }
        m_anchor = after(m_caret);
    }
    return replaceSelection(u"", rules, Undoable::Yes);
}

bool EditBuffer::undo() {
    if (!m_canUndo) {
        return false;
    }
    std::u16string current = std::move(m_text);
    std::size_t anchor = m_anchor;
    std::size_t caret = m_caret;
    m_text = std::move(m_undoText);
    // select clamps to the current text, so the old text has to be back in m_text first.
    select(m_undoAnchor, m_undoCaret);
    // Undoing again puts the change back.
    m_undoText = std::move(current);
    m_undoAnchor = anchor;
    m_undoCaret = caret;
    m_modified = true;
    return true;
}

std::size_t EditBuffer::before(std::size_t position) const {
    if (position == 0) {
        return 0;
    }
    return position >= 2 && breakAt(m_text, position - 2) ? position - 2 : position - 1;
}

std::size_t EditBuffer::after(std::size_t position) const {
    if (position >= m_text.size()) {
        return m_text.size();
    }
    return breakAt(m_text, position) ? position + 2 : position + 1;
}

std::vector<EditLine> EditBuffer::lines(Lines kind, Wrap wrap, int widthPx,
                                        const std::function<int(std::size_t, std::size_t)>& measure) const {
    std::vector<EditLine> out;
    const std::u16string& t = m_text;
    if (kind == Lines::Single) {
        out.push_back(EditLine{0, t.size()});
        return out;
    }
    int width = std::max(1, widthPx);
    std::size_t start = 0;
    for (;;) {
        // The search is for "\n", so one without "\r" ends a line as well; a "\r" before it is
        // left out of the line.
        std::size_t brk = t.find(u'\n', start);
        std::size_t paragraphEnd = brk == std::u16string::npos ? t.size() : brk;
        std::size_t contentEnd =
            paragraphEnd > start && t[paragraphEnd - 1] == u'\r' ? paragraphEnd - 1 : paragraphEnd;
        std::size_t lineStart = start;
        while (wrap == Wrap::AtWidth && lineStart < contentEnd) {
            // The longest run that fits (at least one character), broken after a space when
            // there is one; measuring grows the run one character at a time.
            std::size_t fit = lineStart + 1;
            // With room for 4 equal characters, "ab cd" stops at fit 4; the last space is at 2, so
            // the line is "ab " and the next starts at 3.
            while (fit < contentEnd && measure(lineStart, fit + 1 - lineStart) <= width) {
                ++fit;
            }
            if (fit == contentEnd) {
                break;
            }
            std::size_t space = t.rfind(u' ', fit);
            std::size_t end =
                (space != std::u16string::npos && space >= lineStart && space + 1 > lineStart && space < fit)
                    ? space + 1
                    : fit;
            if (t[fit] == u' ') {
                end = fit + 1; // the space that overflows ends this line
            }
            out.push_back(EditLine{lineStart, end - lineStart});
            lineStart = end;
        }
        // Pushed even when empty: an empty text gives one line and a text ending in a break gives
        // a last empty one, so the result always holds at least one line.
        out.push_back(EditLine{lineStart, contentEnd - lineStart});
        if (brk == std::u16string::npos) {
            break;
        }
        start = brk + 1;
    }
    return out;
}

int EditBuffer::lineOf(const std::vector<EditLine>& all, std::size_t position) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::size_t end = all[i].start + all[i].length;
        bool last = i + 1 == all.size();
        // For wrapped lines {0,3} and {3,2}, position 3 is in the second. For "ab\r\ncd", lines
        // {0,2} and {4,2}, position 2 stays in the first because the next starts at 4.
        if (position < end || (position == end && (last || all[i + 1].start != end))) {
            return static_cast<int>(i);
        }
        if (!last && position < all[i + 1].start) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(all.size()) - 1;
}

} // namespace platform::user::controls
