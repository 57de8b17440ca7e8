// Edits: typing with backspace and the limit, the styles that filter or hide what is typed,
// the clipboard, undo, read-only, lines of a multi-line edit and its scrolling to the caret.
#include <algorithm>
#include <cstring>

#include "controls_fixture.h"

using namespace controls_testing;

namespace {

HWND makeEdit(HWND host, int id, DWORD style, int x, int y, int width, int height,
              const char16_t* text = u"") {
    return CreateWindowEx(0, u"EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, x, y, width, height,
                          host, idOf(id), nullptr, nullptr);
}

class EditTest : public ControlsTest {
  protected:
    std::pair<DWORD, DWORD> selection(HWND edit) {
        DWORD start = 0;
        DWORD end = 0;
        send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    void select(HWND edit, int start, int end) { send(edit, EM_SETSEL, static_cast<WPARAM>(start), end); }
    int countNotes(const std::string& note) {
        return static_cast<int>(std::count(g_notes.begin(), g_notes.end(), note));
    }
};

TEST_F(EditTest, TypingBackspaceAndTheLimitWithTheirNotifications) {
    start([](HWND host) { makeEdit(host, 20, ES_AUTOHSCROLL, 10, 10, 150, 20); });
    HWND edit = control(20);
    EXPECT_EQ(send(edit, EM_GETLIMITTEXT), 30000);
    focus(edit);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"command 20 256"}));
    g_notes.clear();
    machine->typeText(u"hello");
    EXPECT_EQ(text(edit), u"hello");
    EXPECT_EQ(countNotes("command 20 768"), 5);  // EN_CHANGE
    EXPECT_EQ(countNotes("command 20 1024"), 5); // EN_UPDATE
    EXPECT_EQ(send(edit, EM_GETMODIFY), TRUE);
    machine->key(VK_BACK);
    EXPECT_EQ(text(edit), u"hell");
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{4, 4}));

    send(edit, EM_LIMITTEXT, 5);
    EXPECT_EQ(send(edit, EM_GETLIMITTEXT), 5);
    g_notes.clear();
    machine->typeText(u"xyz");
    EXPECT_EQ(text(edit), u"hellx");
    EXPECT_EQ(countNotes("command 20 1281"), 2); // EN_MAXTEXT, once for each character that did not fit
    // Text set by the program is not held to the limit, and is not a modification.
    sendText(edit, WM_SETTEXT, 0, u"longer than five");
    EXPECT_EQ(text(edit), u"longer than five");
    EXPECT_EQ(send(edit, EM_GETMODIFY), FALSE);
    // The caret moves with the arrow keys; typing replaces the selection.
    select(edit, 0, 6);
    machine->key(VK_RIGHT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{6, 6}));
    machine->key(VK_LEFT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{5, 5}));
    select(edit, 0, -1);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{0, 16}));
    send(edit, EM_LIMITTEXT, 0);
    machine->typeText(u"Z");
    EXPECT_EQ(text(edit), u"Z");
    EXPECT_EQ(send(edit, EM_UNDO), TRUE);
    EXPECT_EQ(text(edit), u"longer than five");
}

TEST_F(EditTest, StylesFilterAndHideWhatIsTyped) {
    struct Case {
        DWORD style;
        const char16_t* typed;
        const char16_t* kept;
    };
    const Case cases[] = {
        {ES_NUMBER, u"12a3-4", u"1234"},
        {ES_UPPERCASE, u"Mixed Case", u"MIXED CASE"},
        {ES_LOWERCASE, u"Mixed Case", u"mixed case"},
        {ES_PASSWORD, u"secret", u"secret"},
        {ES_READONLY, u"nothing", u""},
    };
    start([&](HWND host) {
        int id = 30;
        for (const Case& c : cases) {
            makeEdit(host, id, c.style, 10, 10 + (id - 30) * 25, 150, 20);
            ++id;
        }
    });
    int id = 30;
    for (const Case& c : cases) {
        HWND edit = control(id++);
        focus(edit);
        machine->typeText(c.typed);
        EXPECT_EQ(text(edit), c.kept) << "style " << c.style;
    }
    // A password is not copied out of its field.
    HWND password = control(33);
    select(password, 0, -1);
    send(password, WM_COPY);
    HWND plain = control(31);
    sendText(plain, WM_SETTEXT, 0, u"");
    send(plain, WM_PASTE);
    EXPECT_EQ(text(plain), u"");
    // Read-only can be switched off.
    HWND readOnly = control(34);
    send(readOnly, EM_SETREADONLY, FALSE);
    focus(readOnly);
    machine->typeText(u"now");
    EXPECT_EQ(text(readOnly), u"now");
}

TEST_F(EditTest, CutCopyPasteAndClearRoundTripThroughTheClipboard) {
    start([](HWND host) {
        makeEdit(host, 1, 0, 10, 10, 150, 20, u"abcdef");
        makeEdit(host, 2, 0, 10, 40, 150, 20);
        makeEdit(host, 3, ES_READONLY, 10, 70, 150, 20, u"fixed");
    });
    HWND first = control(1);
    HWND second = control(2);
    select(first, 1, 3);
    send(first, WM_COPY);
    EXPECT_EQ(text(first), u"abcdef");
    select(first, 6, 6);
    send(first, WM_PASTE);
    EXPECT_EQ(text(first), u"abcdefbc");
    select(first, 0, 2);
    send(first, WM_CUT);
    EXPECT_EQ(text(first), u"cdefbc");
    send(second, WM_PASTE);
    EXPECT_EQ(text(second), u"ab");
    select(first, 0, 4);
    send(first, WM_CLEAR);
    EXPECT_EQ(text(first), u"bc");
    // A read-only field gives its text but takes none.
    HWND fixed = control(3);
    send(fixed, WM_PASTE);
    select(fixed, 0, -1);
    send(fixed, WM_CUT);
    EXPECT_EQ(text(fixed), u"fixed");
    send(fixed, WM_COPY);
    send(second, WM_PASTE);
    EXPECT_EQ(text(second), u"abfixed");
    bool available = false;
    machine->execute([&] { available = IsClipboardFormatAvailable(CF_UNICODETEXT); });
    EXPECT_TRUE(available);
}

TEST_F(EditTest, MultiLineLinesWrapAndScrollingToTheCaret) {
    start([](HWND host) {
        // Room for three lines of the default font, inside the frame.
        HDC dc = GetDC(host);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC metrics{};
        GetTextMetrics(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(host, dc);
        makeEdit(host, 1, ES_MULTILINE, 10, 10, 150, 3 * metrics.tmHeight + 3);
        makeEdit(host, 2, ES_MULTILINE, 10, 100, 80, 60, u"one two three four five six");
    });
    HWND edit = control(1);
    sendText(edit, WM_SETTEXT, 0, u"l1\r\nl2\r\nline3\r\nl4\r\nl5\r\nl6");
    EXPECT_EQ(send(edit, EM_GETLINECOUNT), 6);
    EXPECT_EQ(send(edit, EM_LINEINDEX, 2), 8);
    EXPECT_EQ(send(edit, EM_LINEINDEX, 9), -1);
    EXPECT_EQ(send(edit, EM_LINELENGTH, 9), 5);
    EXPECT_EQ(send(edit, EM_LINEFROMCHAR, 9), 2);
    WCHAR buffer[16] = {};
    WORD room = 15;
    std::memcpy(buffer, &room, sizeof(room));
    EXPECT_EQ(send(edit, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::u16string(buffer, 5), u"line3");
    EXPECT_EQ(send(edit, EM_GETFIRSTVISIBLELINE), 0);

    // Typing at the end brings the last line into view.
    focus(edit);
    select(edit, 25, 25);
    machine->typeText(u"x");
    EXPECT_EQ(text(edit), u"l1\r\nl2\r\nline3\r\nl4\r\nl5\r\nl6x");
    EXPECT_EQ(send(edit, EM_GETFIRSTVISIBLELINE), 3);
    machine->key(VK_RETURN);
    EXPECT_EQ(send(edit, EM_GETLINECOUNT), 7);
    EXPECT_EQ(send(edit, EM_GETFIRSTVISIBLELINE), 4);
    EXPECT_EQ(send(edit, EM_LINEINDEX, static_cast<WPARAM>(-1)), 28);
    machine->key(VK_BACK);
    EXPECT_EQ(send(edit, EM_GETLINECOUNT), 6);
    // Up from the last line goes to the line above, at the same column.
    machine->key(VK_UP);
    machine->key(VK_UP);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{17, 17}));
    // The arrows step over a line break at once, but a lone carriage return is one character.
    sendText(edit, WM_SETTEXT, 0, u"a\rb\r\nc");
    select(edit, 3, 3);
    machine->key(VK_LEFT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{2, 2}));
    machine->key(VK_LEFT);
    machine->key(VK_RIGHT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{2, 2}));
    machine->key(VK_RIGHT);
    machine->key(VK_RIGHT);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{5, 5}));

    // A narrow edit wraps its words: each wrapped line starts after a space.
    HWND narrow = control(2);
    LRESULT lines = send(narrow, EM_GETLINECOUNT);
    EXPECT_GT(lines, 1);
    std::u16string all = text(narrow);
    for (LRESULT line = 1; line < lines; ++line) {
        LRESULT start = send(narrow, EM_LINEINDEX, static_cast<WPARAM>(line));
        ASSERT_GT(start, 0);
        EXPECT_EQ(all[static_cast<std::size_t>(start - 1)], u' ');
    }
}

TEST_F(EditTest, TheStylusPlacesTheCaretAndDragsASelection) {
    start([](HWND host) { makeEdit(host, 1, 0, 10, 10, 200, 20, u"tap here"); });
    HWND edit = control(1);
    tap(edit, 190, 10);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{8, 8}));
    tap(edit, 2, 10);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{0, 0}));
    machine->stylus(platform::StylusAction::Down, 12, 20);
    machine->stylus(platform::StylusAction::Move, 200, 20);
    machine->stylus(platform::StylusAction::Up, 200, 20);
    EXPECT_EQ(selection(edit), (std::pair<DWORD, DWORD>{0, 8}));
    EXPECT_EQ(send(edit, WM_GETDLGCODE), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    // The selection shows in the highlight colour while the edit has the focus.
    EXPECT_TRUE(anyPixel(RECT{12, 12, 60, 28}, 0x000080));
}

} // namespace
