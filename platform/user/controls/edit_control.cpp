// The EDIT class: the window side of an edit buffer. It draws the buffer's lines with the caret
// and the selection, scrolls to the caret, turns taps, keys and typed characters into buffer
// edits (read-only, number and password styles), reaches the clipboard, and tells the parent of
// every change. The window's text mirrors the buffer's, so that GetWindowText reads it. A
// multi-line edit made with WS_VSCROLL shows its bar while its lines do not all fit, and scrolls by
// it.
#include <algorithm>
#include <cstring>
#include <optional>

#include "user/controls/control_parts.h"
#include "user/controls/control_support.h"
#include "user/controls/edit_buffer.h"
#include "user/controls/scroll_bar.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

// Pixels kept free at the left and right of the text.
constexpr int kMargin = 2;

// What outlives a single message. An Edit is built anew for each message, so anything that must
// last belongs here.
struct EditState : ControlBase {
    EditBuffer buffer;
    // Moved by scrollToCaret, scrollFor and setText. It is an index into lines that are recomputed
    // on each use, so it is clamped against the current count when it moves.
    int firstLine = 0;      // multi-line: the first line shown
    int scrollX = 0;        // single-line: pixels scrolled to the left
    // Decided once at WM_CREATE; later code asks this flag and not the style.
    bool scrollBar = false; // multi-line made with WS_VSCROLL: the bar comes and goes with the lines
    bool focused = false;
    // True from stylus down to stylus up, while moves extend the selection.
    bool selecting = false;
};

/// The field on the screen: its buffer shown in its window, scrolled to the caret, and the
/// parent told of every change.
class Edit {
  public:
    // The window is looked up here once. When it is not found m_window is null, and methods that
    // read the style must not be called, so the procedure checks valid() first.
    Edit(HWND handle, EditState& state)
        : m_handle(handle), m_state(state), m_buffer(state.buffer), m_window(windowManager().find(handle)) {}

    bool valid() const { return m_window != nullptr; }
    const std::u16string& text() const { return m_buffer.text(); }
    EditBuffer& buffer() { return m_buffer; }
    DWORD style() const { return m_window->style; }
    bool multiLine() const { return (style() & ES_MULTILINE) != 0; }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }

    EditRules rules() const {
        EditRules rules;
        rules.lines = multiLine() ? Lines::Multiple : Lines::Single;
        // Upper case wins when both style bits are set.
        rules.textCase = (style() & ES_UPPERCASE)   ? TextCase::Upper
                         : (style() & ES_LOWERCASE) ? TextCase::Lower
                                                    : TextCase::AsTyped;
        return rules;
    }

    RECT textArea() const {
        RECT client{};
        GetClientRect(m_handle, &client);
        if (style() & WS_BORDER) {
            // The one-pixel frame is drawn inside the client area, so the text has to stay off it.
            inset(client, 1);
        }
        client.left += kMargin;
        client.right -= kMargin;
        client.top += 1;
        return client;
    }

    int lineHeight() const { return lineHeightOf(m_handle, fontOf(m_state)); }
    int visibleRows() const {
        RECT area = textArea();
        // Counts whole rows only, so a line cut off at the bottom is not counted: an area 40 high
        // with lines of 13 has 3 rows. The result is at least 1, which keeps scrolling arithmetic
        // valid in a very low field.
        return std::max(1, (area.bottom - area.top) / std::max(lineHeight(), 1));
    }

    /// What the field shows for a run of the text: stars for a password.
    std::u16string shown(std::size_t start, std::size_t length) const {
        if (style() & ES_PASSWORD) {
            // One star for each character, so that buffer positions and measured widths still
            // match what is drawn.
            return std::u16string(length, u'*');
        }
        return text().substr(start, length);
    }

    int widthOf(const ControlDc& dc, std::size_t start, std::size_t length) const {
        return dc.textWidth(shown(start, length));
    }

    std::vector<EditLine> lines() const {
        RECT area = textArea();
        return linesAt(static_cast<int>(area.right - area.left));
    }

    /// The lines as wrapped for a text area widthPx wide.
    std::vector<EditLine> linesAt(int widthPx) const {
        if (!multiLine()) {
            // The null measuring function is never called: for a single line the buffer returns
            // before it measures.
            return m_buffer.lines(Lines::Single, Wrap::No, 0, nullptr);
        }
        ControlDc dc(m_handle, fontOf(m_state));
        // A multi-line field wraps unless ES_AUTOHSCROLL asks for long lines to run on.
        Wrap wrap = (style() & ES_AUTOHSCROLL) == 0 ? Wrap::AtWidth : Wrap::No;
        return m_buffer.lines(Lines::Multiple, wrap, widthPx, [&](std::size_t start, std::size_t length) {
            return widthOf(dc, start, length);
        });
    }

    /// Brings the bar up to date with the lines and the first line shown. Whether it shows is
    /// decided by the lines at the width without it, which the bar's own width cannot change back.
    void syncScrollBar() {
        if (!m_state.scrollBar) {
            return;
        }
        RECT area = textArea();
        RECT window{};
        GetWindowRect(m_handle, &window);
        RECT client{};
        GetClientRect(m_handle, &client);
        // The bar's width comes from the difference between the window and its client area. Adding
        // it back to the text width gives the lines as they would wrap without the bar.
        int barWidth = (window.right - window.left) - (client.right - client.left);
        int rows = visibleRows();
        bool overflows = static_cast<int>(linesAt(area.right - area.left + barWidth).size()) > rows;
        int count = static_cast<int>(lines().size());
        SCROLLINFO info{sizeof(SCROLLINFO),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        overflows ? count - 1 : 0,
                        static_cast<UINT>(rows),
                        m_state.firstLine,
                        0};
        SetScrollInfo(m_handle, SB_VERT, &info, TRUE);
    }

    /// Moves the first line shown as a WM_VSCROLL asks (a line, a page, the dragged thumb).
    void scrollFor(WPARAM request) {
        int rows = visibleRows();
        int count = static_cast<int>(lines().size());
        std::optional<int> first = requestedPosition(request, m_state.firstLine, rows, count);
        if (!first) {
            return;
        }
        int clamped = std::clamp(*first, 0, std::max(count - rows, 0));
        if (clamped != m_state.firstLine) {
            m_state.firstLine = clamped;
            InvalidateRect(m_handle, nullptr, TRUE);
        }
        syncScrollBar();
    }

    int lineX(const ControlDc& dc, const EditLine& line, const RECT& area) const {
        DWORD align = style() & (ES_CENTER | ES_RIGHT);
        // Neither bit means left-aligned, the only case in which scrollX shifts the text.
        if (align == 0) {
            return area.left - (multiLine() ? 0 : m_state.scrollX);
        }
        int width = widthOf(dc, line.start, line.length);
        int room = area.right - area.left;
        return align == ES_RIGHT ? area.right - width : area.left + (room - width) / 2;
    }

    std::size_t indexAt(POINT point) const {
        std::vector<EditLine> all = lines();
        RECT area = textArea();
        // A point above the text gives row -1, the line before the first one shown. While
        // dragging, that moves the caret there and scrollToCaret then brings the line into view.
        int row = point.y < area.top ? -1 : (point.y - area.top) / std::max(lineHeight(), 1);
        int lineIndex =
            std::clamp(m_state.firstLine * (multiLine() ? 1 : 0) + row, 0, static_cast<int>(all.size()) - 1);
        const EditLine& line = all[static_cast<std::size_t>(lineIndex)];
        ControlDc dc(m_handle, fontOf(m_state));
        int x = lineX(dc, line, area);
        for (std::size_t i = 0; i < line.length; ++i) {
            int before = widthOf(dc, line.start, i);
            int after = widthOf(dc, line.start, i + 1);
            // The middle of a character decides the side: for one that spans 10 to 18 pixels, a
            // tap at 13 lands before it and a tap at 15 after it.
            if (point.x < x + (before + after) / 2) {
                return line.start + i;
            }
        }
        return line.start + line.length;
    }

    // Only changes the scroll position. Callers invalidate the window themselves, since this does
    // not repaint.
    void scrollToCaret() {
        if (multiLine()) {
            std::vector<EditLine> all = lines();
            int line = EditBuffer::lineOf(all, m_buffer.caret());
            int rows = visibleRows();
            if (line < m_state.firstLine) {
                m_state.firstLine = line;
            } else if (line >= m_state.firstLine + rows) {
                m_state.firstLine = line - rows + 1;
            }
            m_state.firstLine =
                std::clamp(m_state.firstLine, 0, std::max(0, static_cast<int>(all.size()) - 1));
            syncScrollBar();
            return;
        }
        RECT area = textArea();
        int width = area.right - area.left;
        ControlDc dc(m_handle, fontOf(m_state));
        int caretX = widthOf(dc, 0, m_buffer.caret());
        if (caretX < m_state.scrollX) {
            // Going past an edge scrolls a third of the width further, so that the next few
            // characters do not each scroll again. In a width of 90, a caret at 100 with no scroll
            // gives 100 - 90 + 30 = 40 and is shown at 60.
            m_state.scrollX = std::max(0, caretX - width / 3);
        } else if (caretX >= m_state.scrollX + width) {
            m_state.scrollX = caretX - width + width / 3;
        }
    }

    // Selecting neither scrolls nor tells the parent; moveCaret and stylusMove add the scrolling.
    void setSelection(std::size_t anchor, std::size_t caret) {
        m_buffer.select(anchor, caret);
        InvalidateRect(m_handle, nullptr, TRUE);
    }

    void moveCaret(std::size_t to) {
        setSelection(to, to);
        scrollToCaret();
    }

    /// Shows what an edit of the buffer did: scrolls to the caret, repaints and tells the parent.
    bool edited(Replaced result) {
        if (result.changed) {
            InvalidateRect(m_handle, nullptr, TRUE);
            scrollToCaret();
            changed();
        }
        // Independent of a change: in a full field a typed character alters nothing, but the
        // parent still hears that the limit was met.
        if (result.truncated) {
            notifyParent(m_handle, EN_MAXTEXT);
        }
        return result.changed;
    }

    // Does not look at the read-only style, so EM_REPLACESEL can change a read-only field. The
    // user's ways in (typing, cut, clear, paste) check it before they call this.
    bool replaceSelection(std::u16string insert, Undoable undoable) {
        return edited(m_buffer.replaceSelection(std::move(insert), rules(), undoable));
    }

    /// The window's text takes the buffer's, and the parent hears of the change.
    void changed() {
        // The window's text is brought up to date before either notification, so a handler that
        // reads it gets the new text.
        m_window->text = m_buffer.text();
        notifyParent(m_handle, EN_UPDATE);
        InvalidateRect(m_handle, nullptr, TRUE);
        notifyParent(m_handle, EN_CHANGE);
    }

    void setText(std::u16string text) {
        // The scroll positions belong to the old text and go back to the start together with the
        // caret.
        m_buffer.setText(std::move(text));
        m_state.firstLine = 0;
        m_state.scrollX = 0;
        syncScrollBar();
        changed();
    }

    bool copy() {
        // A password is never put on the clipboard; as cut deletes only after copy succeeds, it
        // cannot be cut either.
        if (!m_buffer.hasSelection() || (style() & ES_PASSWORD)) {
            return false;
        }
        std::u16string selected = m_buffer.selectedText();
        if (!OpenClipboard(m_handle)) {
            return false;
        }
        EmptyClipboard();
        // Room for the characters and the terminating null that CF_UNICODETEXT calls for.
        HLOCAL memory = LocalAlloc(LMEM_FIXED, (selected.size() + 1) * sizeof(WCHAR));
        if (memory) {
            std::memcpy(memory, selected.c_str(), (selected.size() + 1) * sizeof(WCHAR));
            // Once the call succeeds the clipboard owns the memory, so it is freed here only on
            // failure.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) {
                LocalFree(memory);
            }
        }
        CloseClipboard();
        return memory != nullptr;
    }

    void cut() {
        if (!readOnly() && copy()) {
            replaceSelection(u"", Undoable::Yes);
        }
    }

    void clear() {
        if (!readOnly()) {
            replaceSelection(u"", Undoable::Yes);
        }
    }

    void paste() {
        if (readOnly() || !OpenClipboard(m_handle)) {
            return;
        }
        std::optional<std::u16string> pasted;
        if (const auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT))) {
            // The data belongs to the clipboard, so it is copied before closing. The edit comes
            // after closing, so that the parent's handlers do not run while this window holds the
            // clipboard open.
            pasted = std::u16string(data);
        }
        CloseClipboard();
        // An empty string on the clipboard still replaces the selection; having no text there
        // leaves it alone.
        if (pasted) {
            replaceSelection(*pasted, Undoable::Yes);
        }
    }

    void character(char16_t c) {
        // The control codes come before the read-only check so that select-all and copy work in a
        // read-only field. cut and paste make that check themselves.
        switch (c) {
        case 1: // ctrl-A
            setSelection(0, text().size());
            return;
        case 3: // ctrl-C
            copy();
            return;
        case 0x16: // ctrl-V
            paste();
            return;
        case 0x18: // ctrl-X
            cut();
            return;
        case 0x1A: // ctrl-Z
            undo();
            return;
        default:
            break;
        }
        if (readOnly()) {
            return;
        }
        // Backspace arrives here as a character, while the Delete key is handled in key().
        if (c == 8) {
            edited(m_buffer.backspace(rules()));
            return;
        }
        // Either character becomes a full "\r\n", the pair that the buffer treats as one break. A
        // single line swallows it.
        if (c == u'\r' || c == u'\n') {
            if (multiLine()) {
                replaceSelection(u"\r\n", Undoable::Yes);
            }
            return;
        }
        // The remaining control characters are dropped so that they never enter the text.
        if (c < 0x20 || c == 0x7F) {
            return;
        }
        if ((style() & ES_NUMBER) && (c < u'0' || c > u'9')) {
            return;
        }
        replaceSelection(std::u16string(1, c), Undoable::Yes);
    }

    // Does the same steps as edited(), as the buffer's undo returns only whether it did anything.
    // Undoing is a change too, so the parent is notified.
    bool undo() {
        if (!m_buffer.undo()) {
            return false;
        }
        InvalidateRect(m_handle, nullptr, TRUE);
        scrollToCaret();
        changed();
        return true;
    }

    void key(WPARAM key) {
        std::vector<EditLine> all = lines();
        std::size_t caret = m_buffer.caret();
        // Indexing is valid because there is always at least one line and lineOf then returns one
        // of them.
        const EditLine& line = all[static_cast<std::size_t>(EditBuffer::lineOf(all, caret))];
        switch (key) {
        case VK_LEFT:
            // With a selection the arrow only drops it and goes to that end; without one it moves
            // a character or a whole line break.
            if (m_buffer.hasSelection()) {
                moveCaret(m_buffer.selectionStart());
            } else if (caret > 0) {
                moveCaret(m_buffer.before(caret));
            }
            return;
        case VK_RIGHT:
            if (m_buffer.hasSelection()) {
                moveCaret(m_buffer.selectionEnd());
            } else if (caret < text().size()) {
                moveCaret(m_buffer.after(caret));
            }
            return;
        case VK_UP:
        case VK_DOWN:
            verticalKey(all, key == VK_DOWN ? 1 : -1);
            return;
        case VK_HOME:
            moveCaret(line.start);
            return;
        case VK_END:
            moveCaret(line.start + line.length);
            return;
        case VK_DELETE:
            if (!readOnly()) {
                edited(m_buffer.deleteForward(rules()));
            }
            return;
        default:
            return;
        }
    }

    /// Up and down move to the same column of the line above or below; a single line has only
    /// its start and its end.
    void verticalKey(const std::vector<EditLine>& all, int step) {
        if (!multiLine()) {
            moveCaret(step < 0 ? 0 : text().size());
            return;
        }
        std::size_t caret = m_buffer.caret();
        int line = EditBuffer::lineOf(all, caret);
        int target = line + step;
        if (target < 0 || target >= static_cast<int>(all.size())) {
            return;
        }
        // The column counts characters, not pixels, and is not remembered: from column 5, a line
        // of 3 characters puts the caret at 3, and the next move starts from there.
        std::size_t column = caret - all[static_cast<std::size_t>(line)].start;
        const EditLine& to = all[static_cast<std::size_t>(target)];
        moveCaret(to.start + std::min(column, to.length));
    }

    void stylusDown(POINT point) {
        // Taking the focus first lets focus() and the parent's EN_SETFOCUS handler run before the
        // tap sets the selection.
        if (GetFocus() != m_handle) {
            SetFocus(m_handle);
        }
        std::size_t at = indexAt(point);
        setSelection(at, at);
        m_state.selecting = true;
        // The capture keeps the moves and the release coming when the stylus leaves the field.
        SetCapture(m_handle);
    }

    void stylusMove(POINT point) {
        if (m_state.selecting && GetCapture() == m_handle) {
            // The anchor stays where the stylus went down and only the caret follows, so the drag
            // can go either way.
            setSelection(m_buffer.anchor(), indexAt(point));
            scrollToCaret();
        }
    }

    void stylusUp() {
        if (m_state.selecting) {
            m_state.selecting = false;
            // Another window may have taken the capture meanwhile; it must not be released for
            // that window.
            if (GetCapture() == m_handle) {
                ReleaseCapture();
            }
        }
    }

    void focus(bool gained) {
        m_state.focused = gained;
        // Focus decides whether the caret and the selection are drawn, so both gaining and losing
        // it need a repaint.
        InvalidateRect(m_handle, nullptr, TRUE);
        notifyParent(m_handle, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    }

    void paint() {
        PaintScope paint(m_handle);
        HDC dc = paint.dc();
        RECT client = paint.client();
        bool disabled = (style() & WS_DISABLED) != 0;
        // A field that cannot be typed in takes the colours of a static.
        HBRUSH brush =
            controlColours(m_handle, dc, (readOnly() || disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
        FillRect(dc, &client, brush);
        if (style() & WS_BORDER) {
            frameRect(dc, client, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
        }
        // Read back from the DC after controlColours, so that a colour the parent chose is used
        // unless the field is disabled.
        COLORREF textColour = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
        RECT area = textArea();
        std::vector<EditLine> all = lines();
        int height = lineHeight();
        HGDIOBJ oldFont = SelectObject(dc, fontOf(m_state));
        // A second DC with the same font does the measuring, so the widths agree with the text
        // drawn on the paint DC.
        ControlDc measure(m_handle, fontOf(m_state));
        SetBkMode(dc, TRANSPARENT);
        // Without focus the selection is kept but hidden, unless ES_NOHIDESEL asks for it to stay
        // visible.
        bool showSelection = m_state.focused || (style() & ES_NOHIDESEL);
        std::size_t selectionStart = m_buffer.selectionStart();
        std::size_t selectionEnd = m_buffer.selectionEnd();
        int caretLine = EditBuffer::lineOf(all, m_buffer.caret());
        int first = multiLine() ? m_state.firstLine : 0;
        for (int i = first; i < static_cast<int>(all.size()); ++i) {
            int y = area.top + (i - first) * height;
            if (y >= area.bottom) {
                break;
            }
            const EditLine& line = all[static_cast<std::size_t>(i)];
            int x = lineX(measure, line, area);
            std::u16string run = shown(line.start, line.length);
            // Set again for each line because drawing a selected part leaves the highlight colour
            // on the DC.
            SetTextColor(dc, textColour);
            ExtTextOut(dc, x, y, ETO_CLIPPED, &area, run.c_str(), static_cast<UINT>(run.size()), nullptr);
            // The part of the selection on this line: a selection from 2 to 8 covers 2 to 5 of
            // line {0,5} and 5 to 8 of line {5,4}. When from is not below to, the line has none of
            // it.
            std::size_t from = std::max(selectionStart, line.start);
            std::size_t to = std::min(selectionEnd, line.start + line.length);
            if (showSelection && from < to) {
                int left = x + widthOf(measure, line.start, from - line.start);
                int right = x + widthOf(measure, line.start, to - line.start);
                RECT lit{std::max(left, static_cast<int>(area.left)), y,
                         std::min(right, static_cast<int>(area.right)),
                         std::min(y + height, static_cast<int>(area.bottom))};
                // The whole line is already drawn; the selected part is painted over it, starting
                // at the measured width of the text before it so that the characters stay in
                // place.
                FillRect(dc, &lit, GetSysColorBrush(COLOR_HIGHLIGHT));
                std::u16string selected = shown(from, to - from);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                ExtTextOut(dc, left, y, ETO_CLIPPED, &area, selected.c_str(),
                           static_cast<UINT>(selected.size()), nullptr);
            }
            // The caret is drawn as part of the paint, one pixel wide, so moving it takes an
            // invalidation. A selection takes its place.
            if (m_state.focused && !m_buffer.hasSelection() && caretLine == i) {
                int caretX = x + widthOf(measure, line.start, m_buffer.caret() - line.start);
                RECT caret{caretX, y, caretX + 1, std::min(y + height, static_cast<int>(area.bottom))};
                HBRUSH caretBrush = CreateSolidBrush(textColour);
                FillRect(dc, &caret, caretBrush);
                DeleteObject(caretBrush);
            }
        }
        // The old font goes back before PaintScope ends the painting.
        SelectObject(dc, oldFont);
    }

    LRESULT getSelection(DWORD* startOut, DWORD* endOut) const {
        auto start = static_cast<DWORD>(m_buffer.selectionStart());
        auto end = static_cast<DWORD>(m_buffer.selectionEnd());
        if (startOut) {
            *startOut = start;
        }
        if (endOut) {
            *endOut = end;
        }
        // The result packs both ends into 16 bits each, so it is -1 when either exceeds 0xFFFF;
        // the output pointers still get the full values.
        return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
    }

    void setSelectionFromMessage(std::intptr_t start, std::intptr_t end) {
        std::size_t size = text().size();
        if (start == -1) {
            // -1 only takes the selection away and leaves the caret where it is.
            setSelection(m_buffer.caret(), m_buffer.caret());
            return;
        }
        // A negative value stands for the end of the text, so 0 and -1 select everything. Values
        // past the end are clamped by the buffer.
        std::size_t from = start < 0 ? size : static_cast<std::size_t>(start);
        std::size_t to = end < 0 ? size : static_cast<std::size_t>(end);
        setSelection(from, to);
    }

    void setReadOnly(bool readOnly) {
        if (readOnly) {
            // The style bit itself is the state: readOnly() reads it each time, and the repaint is
            // needed because the background colours depend on it.
            m_window->style |= ES_READONLY;
        } else {
            m_window->style &= ~static_cast<DWORD>(ES_READONLY);
        }
        InvalidateRect(m_handle, nullptr, TRUE);
    }

    LRESULT lineIndex(int line) const {
        std::vector<EditLine> all = lines();
        // -1 asks for the line with the caret; any other line outside the text answers -1.
        if (line == -1) {
            line = EditBuffer::lineOf(all, m_buffer.caret());
        }
        if (line < 0 || line >= static_cast<int>(all.size())) {
            return -1;
        }
        return static_cast<LRESULT>(all[static_cast<std::size_t>(line)].start);
    }

    LRESULT lineFromChar(std::intptr_t index) const {
        // A negative index asks for the line where the selection starts.
        return EditBuffer::lineOf(lines(),
                                  index < 0 ? m_buffer.selectionStart() : static_cast<std::size_t>(index));
    }

    LRESULT lineLength(std::intptr_t index) const {
        std::vector<EditLine> all = lines();
        int line = EditBuffer::lineOf(all, index < 0 ? m_buffer.caret() : static_cast<std::size_t>(index));
        // lineOf gives the last line for positions past the end, so they are caught here and
        // answer 0.
        if (index > static_cast<std::intptr_t>(text().size())) {
            return 0;
        }
        return static_cast<LRESULT>(all[static_cast<std::size_t>(line)].length);
    }

    LRESULT getLine(int index, LPWSTR buffer) const {
        if (!buffer) {
            return 0;
        }
        WORD room = 0;
        // The caller passes the buffer's size in characters in its first WORD, which has to be
        // read before the text overwrites it.
        std::memcpy(&room, buffer, sizeof(WORD));
        std::vector<EditLine> all = lines();
        if (index < 0 || index >= static_cast<int>(all.size())) {
            return 0;
        }
        const EditLine& line = all[static_cast<std::size_t>(index)];
        std::size_t count = std::min<std::size_t>(line.length, room);
        std::memcpy(buffer, text().data() + line.start, count * sizeof(WCHAR));
        // No terminating null is written; the caller has to go by the count.
        return static_cast<LRESULT>(count);
    }

    int firstVisible() const {
        if (multiLine()) {
            return m_state.firstLine;
        }
        // A single line answers with the first character it shows.
        ControlDc dc(m_handle, fontOf(m_state));
        for (std::size_t i = 0; i < text().size(); ++i) {
            // Finds the first character whose left edge is at or past the scrolled-off part. With
            // no scroll that is 0, as the width of nothing is 0.
            if (widthOf(dc, 0, i) >= m_state.scrollX) {
                return static_cast<int>(i);
            }
        }
        return static_cast<int>(text().size());
    }

  private:
    HWND m_handle;
    EditState& m_state;
    EditBuffer& m_buffer;
    Window* m_window;
};

LRESULT editProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // The text given at creation is the buffer's first text.
        if (EditState* state = attachState<EditState>(handle)) {
            if (Window* window = windowManager().find(handle)) {
                state->buffer.setText(window->text);
                // The style is read here, before ShowScrollBar is called for the bars.
                state->scrollBar = (window->style & ES_MULTILINE) && (window->style & WS_VSCROLL);
            }
            // Only a multi-line edit's vertical bar has anything to show.
            ShowScrollBar(handle, state->scrollBar ? SB_HORZ : SB_BOTH, FALSE);
            // Has to follow setText: whether the bar shows depends on the lines of the first text.
            Edit(handle, *state).syncScrollBar();
        }
        return 0;
    }
    EditState* state = stateOf<EditState>(handle);
    // Messages that come before WM_CREATE find no state yet and get the default handling.
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    Edit edit(handle, *state);
    if (!edit.valid()) {
        return 0;
    }
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        if (message == WM_SETFONT) {
            // A new font changes both the line height and the wrapping, and with them whether the
            // lines fit.
            edit.syncScrollBar();
        }
        return result;
    }
    EditBuffer& buffer = edit.buffer();
    // A null pointer counts as empty text, so WM_SETTEXT clears the field and EM_REPLACESEL
    // deletes the selection.
    auto text = [&] { return lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(); };
    switch (message) {
    case WM_PAINT:
        edit.paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done: paint() fills the whole client area itself, and a separate
        // erase would flicker.
        return 1;
    case WM_GETDLGCODE:
        // A multi-line field asks for all keys so that a dialog leaves it Enter, which inserts a
        // line break.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (edit.multiLine() ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
        edit.setText(text());
        return TRUE;
    case WM_CHAR:
        edit.character(static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYDOWN:
        edit.key(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        edit.stylusDown(pointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        edit.stylusMove(pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        edit.stylusUp();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        edit.focus(message == WM_SETFOCUS);
        return 0;
    case WM_ENABLE:
        // paint() chooses its colours by WS_DISABLED, so the field has to be drawn again.
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_SIZE:
        // A new width wraps the text differently and a new height shows a different number of
        // rows.
        edit.syncScrollBar();
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_VSCROLL:
        edit.scrollFor(wParam);
        return 0;
    case WM_CUT:
        edit.cut();
        return 0;
    case WM_COPY:
        edit.copy();
        return 0;
    case WM_PASTE:
        edit.paste();
        return 0;
    case WM_CLEAR:
        edit.clear();
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return edit.undo() ? TRUE : FALSE;
    case EM_CANUNDO:
        return buffer.canUndo() ? TRUE : FALSE;
    case EM_GETSEL:
        return edit.getSelection(reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL:
        // The view does not follow a selection set by message; the program sends EM_SCROLLCARET
        // for that.
        edit.setSelectionFromMessage(static_cast<std::intptr_t>(wParam), static_cast<std::intptr_t>(lParam));
        return 0;
    case EM_SCROLLCARET:
        edit.scrollToCaret();
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    case EM_REPLACESEL:
        edit.replaceSelection(text(), wParam != 0 ? Undoable::Yes : Undoable::No);
        return 0;
    case EM_GETMODIFY:
        return buffer.modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        buffer.setModified(wParam != 0);
        return 0;
    case EM_LIMITTEXT:
        // A lower limit leaves the present text alone and only holds back later insertions. 0 sets
        // the largest limit.
        buffer.setLimit(static_cast<std::size_t>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(buffer.limit());
    case EM_SETREADONLY:
        edit.setReadOnly(wParam != 0);
        return TRUE;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(edit.lines().size());
    case EM_LINEINDEX:
        return edit.lineIndex(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    case EM_LINEFROMCHAR:
        return edit.lineFromChar(static_cast<std::intptr_t>(wParam));
    case EM_LINELENGTH:
        return edit.lineLength(static_cast<std::intptr_t>(wParam));
    case EM_GETLINE:
        return edit.getLine(edit.multiLine() ? static_cast<int>(wParam) : 0,
                            reinterpret_cast<LPWSTR>(lParam));
    case EM_GETFIRSTVISIBLELINE:
        return edit.firstVisible();
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

} // namespace

WNDPROC editClassProcedure() {
    return editProcedure;
}

} // namespace platform::user::controls
