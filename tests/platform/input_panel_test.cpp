// The soft input panel: its keyboard layout without a window, and the panel on a booted machine
// (the state and rectangles SipGetInfo reports, the change every window hears of, keys typing
// into the focus window without taking the focus, the lock).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/input_panel.h"
#include "platform/platform.h"
#include "shell/keyboard_layout.h"
#include "support/booted_machine.h"

using platform::shell::KeyAction;
using platform::shell::KeyboardLayout;
using platform::shell::KeyboardPage;
using testing_support::BootedMachine;

namespace {

TEST(KeyboardLayoutTest, KeysTileThePanelWithoutGapsOrOverlapsOnEveryPageAndWidth) {
    for (int width : {240, 320}) {
        // A new layout for each width starts on the letters, so the page key is pressed just once
        // per width, to get to the symbols.
        KeyboardLayout layout;
        for (KeyboardPage page : {KeyboardPage::Letters, KeyboardPage::Symbols}) {
            if (layout.page() != page) {
                layout.press({KeyAction::Page, 0, 2});
            }
            // One counter for each pixel of a panel 80 high, stored row by row: at width 240, the
            // pixel at x 5, y 2 is number 2 * 240 + 5 = 485.
            std::vector<int> cover(static_cast<std::size_t>(width * 80), 0);
            for (const auto& key : layout.keys(width, 80)) {
                // The right and bottom edges are left out, so neighbouring keys may share an edge
                // coordinate without counting as an overlap.
                for (int y = key.rect.top; y < key.rect.bottom; ++y) {
                    for (int x = key.rect.left; x < key.rect.right; ++x) {
                        ++cover[static_cast<std::size_t>(y * width + x)];
                    }
                }
                // Drawing and hit testing have to agree: the middle of a key's rectangle must find
                // that same key, which is told by its label.
                POINT centre{(key.rect.left + key.rect.right) / 2, (key.rect.top + key.rect.bottom) / 2};
                auto found = layout.keyAt(centre, width, 80);
                ASSERT_TRUE(found.has_value());
                EXPECT_EQ(found->label, key.label);
            }
            for (std::size_t i = 0; i < cover.size(); ++i) {
                // A count of 0 is a gap and 2 or more an overlap. The test stops at the first bad
                // pixel, as one misplaced key would otherwise report hundreds.
                ASSERT_EQ(cover[i], 1) << "width " << width << " pixel " << i % width << ',' << i / width;
            }
            // The first column beyond the panel belongs to no key, in line with the excluded right
            // edge.
            EXPECT_FALSE(layout.keyAt(POINT{width, 0}, width, 80).has_value());
        }
    }
}

TEST(KeyboardLayoutTest, ShiftMakesOneCapitalAndThePageKeySwitchesAndLetsShiftGo) {
    KeyboardLayout layout;
    const platform::shell::KeyDefinition shift{KeyAction::Shift, 0, 2};
    const platform::shell::KeyDefinition page{KeyAction::Page, 0, 2};
    // A press answers with a key only when there is something to pass on; for a press that gives
    // nothing, this returns NUL.
    auto typed = [&](char16_t c) {
        auto result = layout.press({KeyAction::Character, c, 1});
        return result ? result->character : u'\0';
    };
    EXPECT_EQ(typed(u'a'), u'a');
    // Shift is handled inside the layout: it changes the state and hands no key to the caller.
    EXPECT_FALSE(layout.press(shift).has_value());
    EXPECT_TRUE(layout.shifted());
    EXPECT_EQ(layout.keys(240, 80).front().label, u"Q"); // the labels show the capitals
    EXPECT_EQ(typed(u'a'), u'A');
    EXPECT_EQ(typed(u'a'), u'a'); // one capital only
    layout.press(shift);
    // Shift is still down at this point, so the page switch is what must release it.
    layout.press(page);
    EXPECT_EQ(layout.page(), KeyboardPage::Symbols);
    EXPECT_FALSE(layout.shifted());
    EXPECT_EQ(layout.keys(240, 80).front().label, u"1");
    layout.press(shift); // no capitals among the symbols
    EXPECT_FALSE(layout.shifted());
    EXPECT_EQ(typed(u'1'), u'1');
    layout.press(page);
    EXPECT_EQ(layout.page(), KeyboardPage::Letters);
    // Backspace, unlike shift and the page key, is passed back to the caller, who has to carry it
    // out.
    EXPECT_EQ(layout.press({KeyAction::Backspace, 0, 2})->action, KeyAction::Backspace);
}

// A program with two top-level windows: the one in front holds a focused edit; both note every
// input panel change they hear of.
HWND g_front = nullptr;
HWND g_back = nullptr;
HWND g_edit = nullptr;
// The names are in the order in which the windows heard the news, and that order is compared too.
std::vector<std::string> g_heard;

LRESULT noteProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTINGCHANGE && wParam == SPI_SETSIPINFO) {
        // Any window other than the front one is noted as "back", which holds as long as the
        // program makes just two windows of this class.
        g_heard.push_back(window == g_front ? "front" : "back");
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int typingProgram(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = noteProcedure;
    windowClass.lpszClassName = u"Typing";
    RegisterClass(&windowClass);
    g_back = CreateWindowEx(0, u"Typing", u"Back", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr,
                            instance, nullptr);
    g_front = CreateWindowEx(0, u"Typing", u"Front", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr,
                             instance, nullptr);
    // The edit is a child of the front window, so that window has to exist first, and the edit
    // itself must exist before it can take the focus.
    g_edit = CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 20, g_front,
                            nullptr, instance, nullptr);
    SetForegroundWindow(g_front);
    SetFocus(g_edit);
    MSG message;
    // The comparison with 0 ends the loop on the quit message as well as on an error, which gives
    // -1. The program posts no quit itself, so it keeps answering messages during the test.
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        // This turns key messages into character messages, which an edit needs in order to take in
        // typed text.
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

class InputPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_heard.clear();
        machine->registerBuiltin(u"\\Windows\\typing.exe", typingProgram, {});
        ASSERT_TRUE(machine->launch(u"typing", u"").ok());
        // The program needs time to make its windows and set the focus before a test looks at
        // them.
        machine->runFor(50);
        ASSERT_NE(g_edit, nullptr);
    }
    // Reads the panel's state from inside the machine. On failure it gives a zeroed record, so a
    // cbSize of 0 tells a caller that the request was refused.
    SIPINFO info(DWORD imDataSize = 0) {
        SIPINFO read{};
        read.cbSize = sizeof(read);
        read.dwImDataSize = imDataSize;
        BOOL ok = FALSE;
        machine->execute([&] { ok = SipGetInfo(&read); });
        // A plain request has to succeed; one that asks for input method data may fail, and the
        // caller judges that.
        EXPECT_TRUE(ok || imDataSize != 0);
        return ok ? read : SIPINFO{};
    }
    void set(DWORD flags) {
        machine->execute([&] {
            SIPINFO change{};
            change.cbSize = sizeof(change);
            change.fdwFlags = flags;
            SipSetInfo(&change);
        });
        // Running to idle lets the windows handle the change message, so that g_heard is complete
        // when set returns.
        machine->runUntilIdle();
    }
    platform::shell::InputPanelView view() {
        platform::shell::InputPanelView shown{};
        machine->execute([&] { shown = platform::shell::inputPanelView(); });
        return shown;
    }
    std::u16string editText() {
        WCHAR text[64] = {};
        machine->execute([&] { GetWindowText(g_edit, text, 64); });
        return text;
    }
    // The view is read anew for each tap, because shift and the page key change what the panel
    // shows. Keys are found by name, not by label, and pressed and released at their middle in
    // screen coordinates.
    void tapKey(std::u16string_view name) {
        for (const auto& key : view().keys) {
            if (key.name == name) {
                int x = (key.screenRect.left + key.screenRect.right) / 2;
                int y = (key.screenRect.top + key.screenRect.bottom) / 2;
                machine->stylus(platform::StylusAction::Down, x, y);
                machine->stylus(platform::StylusAction::Up, x, y);
                return;
            }
        }
        // The failure is recorded but the test goes on, so the text check that follows fails as
        // well.
        ADD_FAILURE() << "no key named " << std::string(name.begin(), name.end());
    }
    BootedMachine machine;
};

TEST_F(InputPanelTest, StateAndRectanglesFollowTheSwitchAndEveryWindowHearsOfEachChange) {
    SIPINFO down = info();
    EXPECT_EQ(down.fdwFlags & SIPF_ON, 0u);
    EXPECT_NE(down.fdwFlags & SIPF_DOCKED, 0u);
    // The panel's place is known even while it is off: 214 to 294, a height of 80. The visible
    // desktop then still reaches down to 294.
    EXPECT_EQ(down.rcSipRect.top, 214);
    EXPECT_EQ(down.rcSipRect.bottom, 294);
    EXPECT_EQ(down.rcVisibleDesktop.top, 26);
    EXPECT_EQ(down.rcVisibleDesktop.bottom, 294);
    // The panel's window does not exist until it is first shown; switching it off later hides the
    // window and leaves it in being.
    EXPECT_EQ(machine->findWindow(u"SipWndClass", std::nullopt), nullptr);

    set(SIPF_ON);
    SIPINFO up = info();
    EXPECT_NE(up.fdwFlags & SIPF_ON, 0u);
    // With the panel up, the visible desktop ends where the panel begins, at 214 instead of 294.
    EXPECT_EQ(up.rcVisibleDesktop.bottom, up.rcSipRect.top);
    HWND panel = machine->findWindow(u"SipWndClass", std::nullopt);
    // The handle is used in the calls below and again after the panel is switched off.
    ASSERT_NE(panel, nullptr);
    bool visible = false;
    RECT place{};
    machine->execute([&] {
        visible = IsWindowVisible(panel) != 0;
        GetWindowRect(panel, &place);
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(place.top, 214);
    EXPECT_EQ(place.right, 240);
    set(SIPF_ON); // no change, no news
    set(SIPF_OFF);
    machine->execute([&] { visible = IsWindowVisible(panel) != 0; });
    EXPECT_FALSE(visible);
    // Two real changes, on and off, each reach both windows, the front one first. The repeated
    // request in between adds no entry.
    std::vector<std::string> heard = {"front", "back", "front", "back"};
    EXPECT_EQ(g_heard, heard);
    EXPECT_EQ(machine->foregroundWindow(), g_front);
}

TEST_F(InputPanelTest, KeysTypeIntoTheFocusWindowWithoutTakingTheFocusOrTheForeground) {
    set(SIPF_ON);
    // Shift makes the first letter a capital and then lets go, giving "Hi " after the space. The
    // "123" key switches to the page with the digits, which makes it "Hi 42", and backspace takes
    // off the 2.
    for (std::u16string_view name : {u"shift", u"h", u"i", u"space", u"123", u"4", u"2", u"backspace"}) {
        tapKey(name);
    }
    EXPECT_EQ(editText(), u"Hi 4");
    HWND focus = nullptr;
    // Focus and foreground are checked after the taps, since a tap on an ordinary window could
    // have moved either.
    machine->execute([&] { focus = GetFocus(); });
    EXPECT_EQ(focus, g_edit);
    EXPECT_EQ(machine->foregroundWindow(), g_front);
    // A press that slides off its key before the stylus comes up types nothing.
    auto keys = view().keys;
    // An offset of 2 puts each point just inside its key's corner, so the stylus goes down on one
    // key and comes up on another. Had either key typed, the text would have grown.
    machine->stylus(platform::StylusAction::Down, keys[0].screenRect.left + 2, keys[0].screenRect.top + 2);
    machine->stylus(platform::StylusAction::Up, keys[1].screenRect.left + 2, keys[1].screenRect.top + 2);
    EXPECT_EQ(editText(), u"Hi 4");
}

TEST_F(InputPanelTest, RequestsItCannotMeetFailAndTheLockIsReported) {
    SIPINFO tooSmall{};
    // A record shorter than the real one must be refused. The result starts as TRUE, so the
    // refusal has to come from the call.
    tooSmall.cbSize = sizeof(tooSmall) - 4;
    BOOL small = TRUE;
    machine->execute([&] { small = SipGetInfo(&tooSmall); });
    EXPECT_FALSE(small);
    EXPECT_EQ(info(16).cbSize, 0u); // no input method data to give
    set(SIPF_ON | SIPF_LOCKED);
    // The lock is looked for in both places that report it, the API's flags and the panel's own
    // view.
    EXPECT_NE(info().fdwFlags & SIPF_LOCKED, 0u);
    EXPECT_TRUE(view().locked);
    set(SIPF_OFF);
    // Switching the panel off ends the lock as well, although the request names just the off flag.
    EXPECT_EQ(info().fdwFlags & (SIPF_LOCKED | SIPF_ON), 0u);
}

} // namespace
