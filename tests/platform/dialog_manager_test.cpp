// Dialogs from templates: layout in dialog units, WM_INITDIALOG and focus, the keyboard, the modal
// loop and its owner, and the Pocket PC set-up with the title bar's ok button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/title_ok.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

extern "C" const unsigned char DialogResources[];
extern "C" const unsigned long DialogResources_size;

using testing_support::BootedMachine;

namespace {

std::vector<std::string> g_trace;
HWND g_dialog = nullptr;
HWND g_owner = nullptr;
int g_ownerTicks = 0;
bool g_pocketPc = false;
RECT g_rectAfterInit{};
RECT g_rectAfterBar{};
bool g_nestOn101 = false; // the Edit button opens a second dialog over the first
POINT g_lastSize{};       // the client size of the dialog's last WM_SIZE

LRESULT ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        ++g_ownerTicks;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

INT_PTR testDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_dialog = dialog;
        g_trace.push_back("init " + std::to_string(lParam) + " candidate " +
                          std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wParam))));
        if (g_pocketPc) {
            SHINITDLGINFO init{SHIDIM_FLAGS, dialog,
                               SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
            SHInitDialog(&init);
            GetWindowRect(dialog, &g_rectAfterInit);
            SHMENUBARINFO bar{};
            bar.cbSize = sizeof(bar);
            bar.hwndParent = dialog;
            bar.dwFlags = SHCMBF_EMPTYBAR;
            SHCreateMenuBar(&bar);
            GetWindowRect(dialog, &g_rectAfterBar);
        }
        return TRUE;
    case WM_SIZE:
        g_lastSize = POINT{LOWORD(lParam), HIWORD(lParam)};
        return FALSE;
    case WM_COMMAND:
        g_trace.push_back("command " + std::to_string(LOWORD(wParam)) + " code " +
                          std::to_string(HIWORD(wParam)) + " owner " +
                          (IsWindowEnabled(g_owner) ? "enabled" : "disabled"));
        if (LOWORD(wParam) == 101 && g_nestOn101) {
            g_nestOn101 = false;
            HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(dialog, GWL_HINSTANCE));
            g_trace.push_back("nested " + std::to_string(DialogBoxParam(instance, MAKEINTRESOURCE(200),
                                                                        dialog, testDialog, 5)));
            g_dialog = dialog;
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 42);
        } else if (wParam == 0x10000001) {
            EndDialog(dialog, 7);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

int dialogProgram(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ownerProcedure;
    windowClass.lpszClassName = u"Owner";
    RegisterClass(&windowClass);
    g_owner = CreateWindowEx(0, u"Owner", u"Owner", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr,
                             instance, nullptr);
    SetTimer(g_owner, 1, 100, nullptr);
    int result = DialogBoxParam(instance, MAKEINTRESOURCE(200), g_owner, testDialog, 77);
    g_trace.push_back("result " + std::to_string(result) + " owner " +
                      (IsWindowEnabled(g_owner) ? "enabled" : "disabled"));
    g_trace.push_back("missing " +
                      std::to_string(DialogBoxParam(instance, MAKEINTRESOURCE(999), g_owner, testDialog, 0)));
    return 0;
}

class DialogManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_trace.clear();
        g_dialog = nullptr;
        g_ownerTicks = 0;
        g_pocketPc = false;
        g_nestOn101 = false;
        g_lastSize = POINT{};
        machine->registerBuiltin(u"\\Windows\\dlgtest.exe", dialogProgram,
                                 std::span<const std::uint8_t>(DialogResources, DialogResources_size));
    }
    void start() {
        ASSERT_TRUE(machine->launch(u"dlgtest", u"").ok());
        machine->runFor(50);
        ASSERT_NE(g_dialog, nullptr);
    }
    int focusId() {
        int id = 0;
        machine->execute([&] { id = GetDlgCtrlID(GetFocus()); });
        return id;
    }
    BootedMachine machine;
};

TEST_F(DialogManagerTest, ControlsArePlacedInDialogUnitsAndTheFirstTabStopTakesTheFocus) {
    start();
    RECT edit{};
    RECT mapped{56, 104, 56 + 42, 104 + 12};
    machine->execute([&] {
        GetWindowRect(GetDlgItem(g_dialog, 101), &edit);
        RECT origin{};
        GetWindowRect(g_dialog, &origin);
        edit = RECT{edit.left - origin.left, edit.top - origin.top, edit.right - origin.left,
                    edit.bottom - origin.top};
        MapDialogRect(g_dialog, &mapped);
    });
    EXPECT_EQ(edit.left, mapped.left);
    EXPECT_EQ(edit.top, mapped.top);
    EXPECT_EQ(edit.right - edit.left, mapped.right - mapped.left);
    // Tahoma at 8 points: letters average 5 or 6 pixels, the line is 13 or 14 high.
    EXPECT_GE(edit.left, 56 * 5 / 4);
    EXPECT_LE(edit.left, 56 * 6 / 4 + 1);
    EXPECT_EQ(g_trace.at(0), "init 77 candidate 103");
    EXPECT_EQ(focusId(), 103);
    EXPECT_EQ(machine->foregroundWindow(), g_dialog);
}

// A dialog opened over another and closed gives the focus back to the control that had it when
// the second one opened; a control that is hidden by then gives way to the first tab stop.
TEST_F(DialogManagerTest, TheFocusComesBackToItsControlAfterANestedDialog) {
    start();
    HWND outer = g_dialog;
    g_nestOn101 = true;
    machine->key(VK_TAB);
    ASSERT_EQ(focusId(), 101);
    machine->key(VK_RETURN);
    machine->runFor(50);
    ASSERT_NE(g_dialog, outer);
    EXPECT_EQ(focusId(), 103); // the nested dialog's own first tab stop
    machine->key(VK_ESCAPE);
    machine->runFor(50);
    ASSERT_EQ(g_trace.back(), "nested 42");
    EXPECT_EQ(machine->foregroundWindow(), outer);
    EXPECT_EQ(focusId(), 101);

    // Again, with the control hidden while the nested dialog was open.
    g_nestOn101 = true;
    machine->key(VK_RETURN);
    machine->runFor(50);
    machine->execute([&] { ShowWindow(GetDlgItem(outer, 101), SW_HIDE); });
    machine->key(VK_ESCAPE);
    machine->runFor(50);
    EXPECT_EQ(focusId(), 103);

    // The focus given by a tap on the button, or by the program itself, comes back too.
    machine->execute([&] { ShowWindow(GetDlgItem(outer, 101), SW_SHOW); });
    RECT button{};
    machine->execute([&] { GetWindowRect(GetDlgItem(outer, 101), &button); });
    g_nestOn101 = true;
    machine->stylus(platform::StylusAction::Down, button.left + 2, button.top + 2);
    machine->stylus(platform::StylusAction::Up, button.left + 2, button.top + 2);
    machine->runFor(50);
    ASSERT_NE(g_dialog, outer);
    machine->key(VK_ESCAPE);
    machine->runFor(50);
    EXPECT_EQ(machine->foregroundWindow(), outer);
    EXPECT_EQ(focusId(), 101);

    machine->execute([&] { SetFocus(GetDlgItem(outer, 102)); });
    g_nestOn101 = true;
    machine->execute([&] { PostMessage(outer, WM_COMMAND, 101, 0); });
    machine->runFor(50);
    ASSERT_NE(g_dialog, outer);
    machine->key(VK_ESCAPE);
    machine->runFor(50);
    EXPECT_EQ(focusId(), 102);
}

TEST_F(DialogManagerTest, EnterEscapeTabAndTheModalLoopWithItsOwner) {
    start();
    machine->key(VK_RETURN); // the focus is on the check box: the default button answers
    machine->key(VK_TAB);
    EXPECT_EQ(focusId(), 101);
    machine->key(VK_RETURN); // a focused push button is its own default
    machine->runFor(1000);
    EXPECT_GE(g_ownerTicks, 9); // the owner's timer runs on under the modal dialog
    machine->key(VK_ESCAPE);
    machine->runFor(50);
    std::vector<std::string> expected = {"init 77 candidate 103",
                                         "command 102 code 0 owner disabled",
                                         "command 101 code 0 owner disabled",
                                         "command 2 code 0 owner disabled",
                                         "result 42 owner enabled",
                                         "missing -1"};
    EXPECT_EQ(g_trace, expected);
}

TEST_F(DialogManagerTest, PocketPcDialogFillsTheScreenAboveItsMenuBarAndTakesTheTitleOk) {
    g_pocketPc = true;
    start();
    EXPECT_EQ(g_rectAfterInit.left, 0);
    EXPECT_EQ(g_rectAfterInit.top, 26);
    EXPECT_EQ(g_rectAfterInit.right - g_rectAfterInit.left, 240);
    EXPECT_EQ(g_rectAfterInit.bottom - g_rectAfterInit.top, 294);
    EXPECT_EQ(g_rectAfterBar.bottom - g_rectAfterBar.top, 268);
    bool hasOk = false;
    machine->execute([&] { hasOk = platform::shell::hasTitleOkButton(g_dialog); });
    EXPECT_TRUE(hasOk);
    EXPECT_TRUE(machine->findWindow(u"menu_worker", std::nullopt) != nullptr);
    machine->execute([&] { platform::shell::pressTitleOkButton(g_dialog); });
    machine->runFor(50);
    EXPECT_EQ(g_trace.at(1), "command 1 code 4096 owner disabled");
    EXPECT_EQ(g_trace.at(2), "result 7 owner enabled");
    EXPECT_EQ(machine->findWindow(u"menu_worker", std::nullopt), nullptr);
}

// A dialog the shell sized to the screen follows the screen as it turns, above its menu bar, and
// hears of its new size.
TEST_F(DialogManagerTest, PocketPcDialogFollowsTheScreenAsItTurns) {
    g_pocketPc = true;
    start();
    struct Case {
        int angle;
        RECT rect;
        POINT client;
    };
    const Case cases[] = {
        {90, {0, 26, 320, 214}, {320, 188}},
        {0, {0, 26, 240, 294}, {240, 268}},
        {270, {0, 26, 320, 214}, {320, 188}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ASSERT_TRUE(machine->rotate(c.angle).ok());
        machine->runFor(50);
        RECT rect{};
        machine->execute([&] { GetWindowRect(g_dialog, &rect); });
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
        EXPECT_EQ(g_lastSize.x, c.client.x);
        EXPECT_EQ(g_lastSize.y, c.client.y);
    }
}

} // namespace
