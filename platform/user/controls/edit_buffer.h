// The text of an edit control apart from its window: the text, the selection (an anchor and a
// caret, never inside a "\r\n"), one level of undo, the length limit, the case rule, and the
// lines the text breaks into for a given width. Width is measured by a function the caller
// gives, so the buffer needs no device context.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::user::controls {

enum class TextCase { AsTyped, Upper, Lower };
enum class Lines { Single, Multiple };
enum class Undoable { No, Yes };
enum class Wrap { No, AtWidth };

/// The rules that the field's style sets for what goes into the text.
struct EditRules {
    Lines lines = Lines::Single;
    TextCase textCase = TextCase::AsTyped;
};

/// One line of the text as shown: where it starts and how long it is, without its line break.
struct EditLine {
    std::size_t start = 0;
    std::size_t length = 0;
};

/// What a replacement did: whether the text changed, and whether the limit cut what came in.
struct Replaced {
    bool changed = false;
    bool truncated = false;
};

inline constexpr std::size_t kEditDefaultLimit = 30000;
inline constexpr std::size_t kEditLargestLimit = 0x7FFFFFFE;

class EditBuffer {
  public:
    const std::u16string& text() const { return m_text; }
    /// Replaces the whole text, as the program sets it: not held to the limit, not a
    /// modification, not undoable, with the caret at the start.
    void setText(std::u16string text);

    std::size_t anchor() const { return m_anchor; }
    std::size_t caret() const { return m_caret; }
    std::size_t selectionStart() const { return std::min(m_anchor, m_caret); }
    std::size_t selectionEnd() const { return std::max(m_anchor, m_caret); }
    bool hasSelection() const { return m_anchor != m_caret; }
    std::u16string selectedText() const;
    /// Selects from anchor to caret, both kept within the text and out of line breaks.
    void select(std::size_t anchor, std::size_t caret);

    std::size_t limit() const { return m_limit; }
    /// Sets the limit in characters; 0 lifts it as far as it goes.
    void setLimit(std::size_t limit) { m_limit = limit == 0 ? kEditLargestLimit : limit; }
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool canUndo() const { return m_canUndo; }

    /// Replaces the selection with text in the field's case, cut at the first line break of a
    /// single line and at the limit (never between "\r" and "\n"); the caret goes after it.
    Replaced replaceSelection(std::u16string insert, const EditRules& rules, Undoable undoable);
    /// Deletes the selection, or the character (or line break) before the caret.
    Replaced backspace(const EditRules& rules);
    /// Deletes the selection, or the character (or line break) after the caret.
    Replaced deleteForward(const EditRules& rules);
    /// Puts back the text and selection from before the last undoable change; undoing again
    /// redoes it. False when there is nothing to undo.
    bool undo();

    /// The caret position one character (or line break) before and after a position.
    std::size_t before(std::size_t position) const;
    std::size_t after(std::size_t position) const;

    /// The lines of the text: a single line is the whole text; a multi-line text breaks at each
    /// "\r\n" and, when wrapping, after the last space that fits widthPx (or after the last
    /// character that fits when no space does; at least one character a line).
    std::vector<EditLine>
    lines(Lines kind, Wrap wrap, int widthPx,
          const std::function<int(std::size_t start, std::size_t length)>& measure) const;
    /// The line that holds a position: at a wrap the position belongs to the next line, at a
    /// break to the line it ends.
    static int lineOf(const std::vector<EditLine>& lines, std::size_t position);

  private:
    std::u16string m_text;
    std::size_t m_anchor = 0;
    std::size_t m_caret = 0;
    std::size_t m_limit = kEditDefaultLimit;
    bool m_modified = false;
    bool m_canUndo = false;
    std::u16string m_undoText;
    std::size_t m_undoAnchor = 0;
    std::size_t m_undoCaret = 0;
};

} // namespace platform::user::controls
