// The EDIT class: single-line and multi-line text with a caret and a selection, typed characters,
// a length limit, read-only, number, password and case styles, undo and the clipboard. The text
// is the window's text; multi-line text keeps its lines as "\r\n" and wraps at the field's width.
#include <algorithm>
#include <cstring>
#include <optional>

#include "user/controls/control_parts.h"
#include "user/controls/control_support.h"
#include "user/paint_scope.h"

namespace platform::user::controls {

namespace {

constexpr std::size_t kDefaultLimit = 30000;
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;
constexpr int kMargin = 2;
constexpr UINT kVkEnd = 0x23;
constexpr UINT kVkHome = 0x24;
constexpr UINT kVkDelete = 0x2E;

struct EditState : ControlBase {
    std::size_t anchor = 0;
    std::size_t caret = 0;
    std::size_t limit = kDefaultLimit;
    bool modified = false;
    bool canUndo = false;
    std::u16string undoText;
    std::size_t undoAnchor = 0;
    std::size_t undoCaret = 0;
    int firstLine = 0; // multi-line: the first line shown
    int scrollX = 0;   // single-line: pixels scrolled to the left
    bool focused = false;
    bool selecting = false;
};

struct Line {
    std::size_t start = 0;
    std::size_t length = 0; // without the line break
};

class Edit {
  public:
    Edit(HWND handle, EditState& state)
        : m_handle(handle), m_state(state), m_window(windowManager().find(handle)) {}

    bool valid() const { return m_window != nullptr; }
    std::u16string& text() { return m_window->text; }
    DWORD style() const { return m_window->style; }
    bool multiLine() const { return (style() & ES_MULTILINE) != 0; }
    bool readOnly() const { return (style() & ES_READONLY) != 0; }
    std::size_t selectionStart() const { return std::min(m_state.anchor, m_state.caret); }
    std::size_t selectionEnd() const { return std::max(m_state.anchor, m_state.caret); }

    RECT textArea() const {
        RECT client{};
        GetClientRect(m_handle, &client);
        if (style() & WS_BORDER) {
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
        return std::max(1, (area.bottom - area.top) / std::max(lineHeight(), 1));
    }

    /// What the field shows for a run of the text: stars for a password.
    std::u16string shown(std::size_t start, std::size_t length) {
        if (style() & ES_PASSWORD) {
            return std::u16string(length, u'*');
        }
        return text().substr(start, length);
    }

    int widthOf(const ControlDc& dc, std::size_t start, std::size_t length) {
        return dc.textWidth(shown(start, length));
    }

    std::vector<Line> lines() {
        std::vector<Line> out;
        const std::u16string& t = text();
        if (!multiLine()) {
            out.push_back(Line{0, t.size()});
            return out;
        }
        bool wrap = (style() & ES_AUTOHSCROLL) == 0;
        RECT area = textArea();
        int width = std::max(1, static_cast<int>(area.right - area.left));
        ControlDc dc(m_handle, fontOf(m_state));
        std::size_t start = 0;
        for (;;) {
            std::size_t brk = t.find(u'\n', start);
            std::size_t paragraphEnd = brk == std::u16string::npos ? t.size() : brk;
            std::size_t contentEnd =
                paragraphEnd > start && t[paragraphEnd - 1] == u'\r' ? paragraphEnd - 1 : paragraphEnd;
            std::size_t lineStart = start;
            while (wrap && lineStart < contentEnd) {
                // The longest run that fits (at least one character), broken after a space when
                // there is one; measuring grows the run one character at a time.
                std::size_t fit = lineStart + 1;
                while (fit < contentEnd && widthOf(dc, lineStart, fit + 1 - lineStart) <= width) {
                    ++fit;
                }
                if (fit == contentEnd) {
                    break;
                }
                std::size_t space = t.rfind(u' ', fit);
                std::size_t end = (space != std::u16string::npos && space >= lineStart &&
                                   space + 1 > lineStart && space < fit)
                                      ? space + 1
                                      : fit;
                if (t[fit] == u' ') {
                    end = fit + 1; // the space that overflows ends this line
                }
                out.push_back(Line{lineStart, end - lineStart});
                lineStart = end;
            }
            out.push_back(Line{lineStart, contentEnd - lineStart});
            if (brk == std::u16string::npos) {
                break;
            }
            start = brk + 1;
        }
        return out;
    }

    static int lineOf(const std::vector<Line>& all, std::size_t index) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            std::size_t end = all[i].start + all[i].length;
            bool last = i + 1 == all.size();
            // At a wrap the position belongs to the next line; at a break, to this one.
            if (index < end || (index == end && (last || all[i + 1].start != end))) {
                return static_cast<int>(i);
            }
            if (!last && index < all[i + 1].start) {
                return static_cast<int>(i);
            }
        }
        return static_cast<int>(all.size()) - 1;
    }

    int lineX(const ControlDc& dc, const Line& line, const RECT& area) {
        DWORD align = style() & (ES_CENTER | ES_RIGHT);
        if (align == 0) {
            return area.left - (multiLine() ? 0 : m_state.scrollX);
        }
        int width = widthOf(dc, line.start, line.length);
        int room = area.right - area.left;
        return align == ES_RIGHT ? area.right - width : area.left + (room - width) / 2;
    }

    std::size_t indexAt(POINT point) {
        std::vector<Line> all = lines();
        RECT area = textArea();
        int row = point.y < area.top ? -1 : (point.y - area.top) / std::max(lineHeight(), 1);
        int lineIndex =
            std::clamp(m_state.firstLine * (multiLine() ? 1 : 0) + row, 0, static_cast<int>(all.size()) - 1);
        const Line& line = all[static_cast<std::size_t>(lineIndex)];
        ControlDc dc(m_handle, fontOf(m_state));
        int x = lineX(dc, line, area);
        for (std::size_t i = 0; i < line.length; ++i) {
            int before = widthOf(dc, line.start, i);
            int after = widthOf(dc, line.start, i + 1);
            if (point.x < x + (before + after) / 2) {
                return line.start + i;
            }
        }
        return line.start + line.length;
    }

    void scrollToCaret() {
        if (multiLine()) {
            std::vector<Line> all = lines();
            int line = lineOf(all, m_state.caret);
            int rows = visibleRows();
            if (line < m_state.firstLine) {
                m_state.firstLine = line;
            } else if (line >= m_state.firstLine + rows) {
                m_state.firstLine = line - rows + 1;
            }
            m_state.firstLine =
                std::clamp(m_state.firstLine, 0, std::max(0, static_cast<int>(all.size()) - 1));
            return;
        }
        RECT area = textArea();
        int width = area.right - area.left;
        ControlDc dc(m_handle, fontOf(m_state));
        int caretX = widthOf(dc, 0, m_state.caret);
        if (caretX < m_state.scrollX) {
            m_state.scrollX = std::max(0, caretX - width / 3);
        } else if (caretX >= m_state.scrollX + width) {
            m_state.scrollX = caretX - width + width / 3;
        }
    }

    void setSelection(std::size_t anchor, std::size_t caret) {
        std::size_t size = text().size();
        m_state.anchor = std::min(anchor, size);
        m_state.caret = std::min(caret, size);
        // The caret never sits inside a line break.
        auto settle = [&](std::size_t& at) {
            if (at > 0 && at < size && text()[at - 1] == u'\r' && text()[at] == u'\n') {
                --at;
            }
        };
        settle(m_state.anchor);
        settle(m_state.caret);
        InvalidateRect(m_handle, nullptr, TRUE);
    }

    void moveCaret(std::size_t to) {
        setSelection(to, to);
        scrollToCaret();
    }

    /// Replaces the selection with text, within the limit; false when nothing could change.
    bool replaceSelection(std::u16string insert, bool undoable) {
        if (style() & ES_UPPERCASE) {
            std::transform(insert.begin(), insert.end(), insert.begin(), [](char16_t c) {
                return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
            });
        } else if (style() & ES_LOWERCASE) {
            std::transform(insert.begin(), insert.end(), insert.begin(), [](char16_t c) {
                return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
            });
        }
        if (!multiLine()) {
            // A single line keeps no line breaks: text that has one stops there.
            auto brk = insert.find_first_of(u"\r\n");
            if (brk != std::u16string::npos) {
                insert.resize(brk);
            }
        }
        std::size_t start = selectionStart();
        std::size_t end = selectionEnd();
        std::size_t kept = text().size() - (end - start);
        std::size_t room = m_state.limit > kept ? m_state.limit - kept : 0;
        bool truncated = insert.size() > room;
        if (truncated) {
            insert.resize(room);
            if (insert.size() >= 1 && insert.back() == u'\r') {
                insert.pop_back();
            }
        }
        if (insert.empty() && start == end) {
            if (truncated) {
                notifyParent(m_handle, EN_MAXTEXT);
            }
            return false;
        }
        if (undoable) {
            m_state.undoText = text();
            m_state.undoAnchor = m_state.anchor;
            m_state.undoCaret = m_state.caret;
            m_state.canUndo = true;
        }
        text().replace(start, end - start, insert);
        m_state.modified = true;
        moveCaret(start + insert.size());
        changed();
        if (truncated) {
            notifyParent(m_handle, EN_MAXTEXT);
        }
        return true;
    }

    void changed() {
        notifyParent(m_handle, EN_UPDATE);
        InvalidateRect(m_handle, nullptr, TRUE);
        notifyParent(m_handle, EN_CHANGE);
    }

    bool copy() {
        if (selectionStart() == selectionEnd() || (style() & ES_PASSWORD)) {
            return false;
        }
        std::u16string selected = text().substr(selectionStart(), selectionEnd() - selectionStart());
        if (!OpenClipboard(m_handle)) {
            return false;
        }
        EmptyClipboard();
        HLOCAL memory = LocalAlloc(LMEM_FIXED, (selected.size() + 1) * sizeof(WCHAR));
        if (memory) {
            std::memcpy(memory, selected.c_str(), (selected.size() + 1) * sizeof(WCHAR));
            if (!SetClipboardData(CF_UNICODETEXT, memory)) {
                LocalFree(memory);
            }
        }
        CloseClipboard();
        return memory != nullptr;
    }

    void paste() {
        if (readOnly() || !OpenClipboard(m_handle)) {
            return;
        }
        std::optional<std::u16string> pasted;
        if (const auto* data = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT))) {
            pasted = std::u16string(data);
        }
        CloseClipboard();
        if (pasted) {
            replaceSelection(*pasted, true);
        }
    }

    void backspace() {
        if (selectionStart() != selectionEnd()) {
            replaceSelection(u"", true);
            return;
        }
        std::size_t caret = m_state.caret;
        if (caret == 0) {
            return;
        }
        std::size_t back = caret >= 2 && text()[caret - 2] == u'\r' && text()[caret - 1] == u'\n' ? 2 : 1;
        m_state.anchor = caret - back;
        replaceSelection(u"", true);
    }

    void deleteForward() {
        if (selectionStart() == selectionEnd()) {
            std::size_t caret = m_state.caret;
            if (caret >= text().size()) {
                return;
            }
            std::size_t forward =
                caret + 1 < text().size() && text()[caret] == u'\r' && text()[caret + 1] == u'\n' ? 2 : 1;
            m_state.anchor = caret + forward;
        }
        replaceSelection(u"", true);
    }

    void character(char16_t c) {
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
            if (!readOnly() && copy()) {
                replaceSelection(u"", true);
            }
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
        if (c == 8) {
            backspace();
            return;
        }
        if (c == u'\r' || c == u'\n') {
            if (multiLine()) {
                replaceSelection(u"\r\n", true);
            }
            return;
        }
        if (c < 0x20 || c == 0x7F) {
            return;
        }
        if ((style() & ES_NUMBER) && (c < u'0' || c > u'9')) {
            return;
        }
        replaceSelection(std::u16string(1, c), true);
    }

    bool undo() {
        if (!m_state.canUndo) {
            return false;
        }
        std::u16string current = text();
        std::size_t anchor = m_state.anchor;
        std::size_t caret = m_state.caret;
        text() = m_state.undoText;
        setSelection(m_state.undoAnchor, m_state.undoCaret);
        // Undoing again puts the change back.
        m_state.undoText = std::move(current);
        m_state.undoAnchor = anchor;
        m_state.undoCaret = caret;
        m_state.modified = true;
        scrollToCaret();
        changed();
        return true;
    }

    void key(WPARAM key) {
        std::vector<Line> all = lines();
        int line = lineOf(all, m_state.caret);
        std::size_t caret = m_state.caret;
        switch (key) {
        case VK_LEFT:
            if (selectionStart() != selectionEnd()) {
                moveCaret(selectionStart());
            } else if (caret > 0) {
                moveCaret(caret >= 2 && text()[caret - 2] == u'\r' ? caret - 2 : caret - 1);
            }
            return;
        case VK_RIGHT:
            if (selectionStart() != selectionEnd()) {
                moveCaret(selectionEnd());
            } else if (caret < text().size()) {
                moveCaret(text()[caret] == u'\r' && caret + 1 < text().size() ? caret + 2 : caret + 1);
            }
            return;
        case VK_UP:
        case VK_DOWN: {
            if (!multiLine()) {
                moveCaret(key == VK_UP ? 0 : text().size());
                return;
            }
            int target = line + (key == VK_DOWN ? 1 : -1);
            if (target < 0 || target >= static_cast<int>(all.size())) {
                return;
            }
            std::size_t column = caret - all[static_cast<std::size_t>(line)].start;
            const Line& to = all[static_cast<std::size_t>(target)];
            moveCaret(to.start + std::min(column, to.length));
            return;
        }
        case kVkHome:
            moveCaret(all[static_cast<std::size_t>(line)].start);
            return;
        case kVkEnd:
            moveCaret(all[static_cast<std::size_t>(line)].start + all[static_cast<std::size_t>(line)].length);
            return;
        case kVkDelete:
            if (!readOnly()) {
                deleteForward();
            }
            return;
        default:
            return;
        }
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
        COLORREF textColour = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
        RECT area = textArea();
        std::vector<Line> all = lines();
        int height = lineHeight();
        HGDIOBJ oldFont = SelectObject(dc, fontOf(m_state));
        ControlDc measure(m_handle, fontOf(m_state));
        SetBkMode(dc, TRANSPARENT);
        bool showSelection = m_state.focused || (style() & ES_NOHIDESEL);
        int first = multiLine() ? m_state.firstLine : 0;
        for (int i = first; i < static_cast<int>(all.size()); ++i) {
            int y = area.top + (i - first) * height;
            if (y >= area.bottom) {
                break;
            }
            const Line& line = all[static_cast<std::size_t>(i)];
            int x = lineX(measure, line, area);
            std::u16string run = shown(line.start, line.length);
            SetTextColor(dc, textColour);
            ExtTextOut(dc, x, y, ETO_CLIPPED, &area, run.c_str(), static_cast<UINT>(run.size()), nullptr);
            std::size_t from = std::max(selectionStart(), line.start);
            std::size_t to = std::min(selectionEnd(), line.start + line.length);
            if (showSelection && from < to) {
                int left = x + widthOf(measure, line.start, from - line.start);
                int right = x + widthOf(measure, line.start, to - line.start);
                RECT lit{std::max(left, static_cast<int>(area.left)), y,
                         std::min(right, static_cast<int>(area.right)),
                         std::min(y + height, static_cast<int>(area.bottom))};
                FillRect(dc, &lit, GetSysColorBrush(COLOR_HIGHLIGHT));
                std::u16string selected = shown(from, to - from);
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
                ExtTextOut(dc, left, y, ETO_CLIPPED, &area, selected.c_str(),
                           static_cast<UINT>(selected.size()), nullptr);
            }
            if (m_state.focused && selectionStart() == selectionEnd() && lineOf(all, m_state.caret) == i) {
                int caretX = x + widthOf(measure, line.start, m_state.caret - line.start);
                RECT caret{caretX, y, caretX + 1, std::min(y + height, static_cast<int>(area.bottom))};
                HBRUSH caretBrush = CreateSolidBrush(textColour);
                FillRect(dc, &caret, caretBrush);
                DeleteObject(caretBrush);
            }
        }
        SelectObject(dc, oldFont);
    }

    LRESULT getLine(int index, LPWSTR buffer) {
        if (!buffer) {
            return 0;
        }
        WORD room = 0;
        std::memcpy(&room, buffer, sizeof(WORD));
        std::vector<Line> all = lines();
        if (index < 0 || index >= static_cast<int>(all.size())) {
            return 0;
        }
        const Line& line = all[static_cast<std::size_t>(index)];
        std::size_t count = std::min<std::size_t>(line.length, room);
        std::memcpy(buffer, text().data() + line.start, count * sizeof(WCHAR));
        return static_cast<LRESULT>(count);
    }

    int firstVisible() {
        if (multiLine()) {
            return m_state.firstLine;
        }
        // A single line answers with the first character it shows.
        ControlDc dc(m_handle, fontOf(m_state));
        for (std::size_t i = 0; i < text().size(); ++i) {
            if (widthOf(dc, 0, i) >= m_state.scrollX) {
                return static_cast<int>(i);
            }
        }
        return static_cast<int>(text().size());
    }

  private:
    HWND m_handle;
    EditState& m_state;
    Window* m_window;
};

LRESULT editProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        attachState<EditState>(handle);
        return 0;
    }
    EditState* state = stateOf<EditState>(handle);
    if (!state) {
        return DefWindowProc(handle, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (handleFontMessage(handle, *state, message, wParam, lParam, result)) {
        return result;
    }
    Edit edit(handle, *state);
    if (!edit.valid()) {
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        edit.paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (edit.multiLine() ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: {
        std::u16string text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        edit.text() = std::move(text);
        state->anchor = state->caret = 0;
        state->firstLine = 0;
        state->scrollX = 0;
        state->modified = false;
        state->canUndo = false;
        edit.changed();
        return TRUE;
    }
    case WM_CHAR:
        edit.character(static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYDOWN:
        edit.key(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != handle) {
            SetFocus(handle);
        }
        std::size_t at = edit.indexAt(pointOf(lParam));
        edit.setSelection(at, at);
        state->selecting = true;
        SetCapture(handle);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state->selecting && GetCapture() == handle) {
            edit.setSelection(state->anchor, edit.indexAt(pointOf(lParam)));
            edit.scrollToCaret();
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->selecting) {
            state->selecting = false;
            if (GetCapture() == handle) {
                ReleaseCapture();
            }
        }
        return 0;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(handle, nullptr, TRUE);
        notifyParent(handle, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        InvalidateRect(handle, nullptr, TRUE);
        notifyParent(handle, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_SIZE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_CUT:
        if (!edit.readOnly() && edit.copy()) {
            edit.replaceSelection(u"", true);
        }
        return 0;
    case WM_COPY:
        edit.copy();
        return 0;
    case WM_PASTE:
        edit.paste();
        return 0;
    case WM_CLEAR:
        if (!edit.readOnly()) {
            edit.replaceSelection(u"", true);
        }
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return edit.undo() ? TRUE : FALSE;
    case EM_CANUNDO:
        return state->canUndo ? TRUE : FALSE;
    case EM_GETSEL: {
        auto start = static_cast<DWORD>(edit.selectionStart());
        auto end = static_cast<DWORD>(edit.selectionEnd());
        if (auto* out = reinterpret_cast<DWORD*>(wParam)) {
            *out = start;
        }
        if (auto* out = reinterpret_cast<DWORD*>(lParam)) {
            *out = end;
        }
        return (start > 0xFFFF || end > 0xFFFF) ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
    }
    case EM_SETSEL: {
        auto start = static_cast<std::intptr_t>(wParam);
        auto end = static_cast<std::intptr_t>(lParam);
        std::size_t size = edit.text().size();
        if (start == -1) {
            // -1 only takes the selection away and leaves the caret where it is.
            edit.setSelection(state->caret, state->caret);
            return 0;
        }
        std::size_t from = start < 0 ? size : static_cast<std::size_t>(start);
        std::size_t to = end < 0 ? size : static_cast<std::size_t>(end);
        edit.setSelection(from, to);
        return 0;
    }
    case EM_SCROLLCARET:
        edit.scrollToCaret();
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    case EM_REPLACESEL:
        edit.replaceSelection(lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(),
                              wParam != 0);
        return 0;
    case EM_GETMODIFY:
        return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        state->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        state->limit = wParam == 0 ? kLargestLimit : static_cast<std::size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state->limit);
    case EM_SETREADONLY: {
        Window* window = windowManager().find(handle);
        if (wParam) {
            window->style |= ES_READONLY;
        } else {
            window->style &= ~static_cast<DWORD>(ES_READONLY);
        }
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    }
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(edit.lines().size());
    case EM_LINEINDEX: {
        std::vector<Line> all = edit.lines();
        auto line = static_cast<int>(static_cast<std::intptr_t>(wParam));
        if (line == -1) {
            line = Edit::lineOf(all, state->caret);
        }
        if (line < 0 || line >= static_cast<int>(all.size())) {
            return -1;
        }
        return static_cast<LRESULT>(all[static_cast<std::size_t>(line)].start);
    }
    case EM_LINEFROMCHAR: {
        std::vector<Line> all = edit.lines();
        auto index = static_cast<std::intptr_t>(wParam);
        return Edit::lineOf(all, index < 0 ? edit.selectionStart() : static_cast<std::size_t>(index));
    }
    case EM_LINELENGTH: {
        std::vector<Line> all = edit.lines();
        auto index = static_cast<std::intptr_t>(wParam);
        int line = Edit::lineOf(all, index < 0 ? state->caret : static_cast<std::size_t>(index));
        if (index > static_cast<std::intptr_t>(edit.text().size())) {
            return 0;
        }
        return static_cast<LRESULT>(all[static_cast<std::size_t>(line)].length);
    }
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
