// The quick menu's task list with windows the built-in programs do not have: one without any icon,
// two of the same class and title, and one titled "desktop" in lower case.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/host/machine.h"
#include "platform/platform.h"
#include "support/resident_machine.h"

namespace {

const UINT MSG_TRAY_MENU = 3001;
// The task menu's "Close All".
const UINT IDM_TASK_CLOSE_ALL = 40005;
// The menu sits at (100, 154); row k's icon at (107, 161 + 16 k), its text from x = 124.
const int MENU_LEFT = 100;
const int MENU_TOP = 154;
const int ROW_TOP = MENU_TOP + 7;
const int ROW_HEIGHT = 16;

LRESULT plainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A program without any icon: its command line is the title of its one window, of class "Plain";
// "twin" opens two windows of class "Twin", both titled "Twin".
int plainMain(HINSTANCE instance, LPCWSTR commandLine) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = instance;
    bool twin = lstrcmpi(commandLine, u"twin") == 0;
    windowClass.lpszClassName = twin ? u"Twin" : u"Plain";
    RegisterClass(&windowClass);
    int copies = twin ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        HWND window = CreateWindowEx(0, windowClass.lpszClassName, twin ? u"Twin" : commandLine, WS_VISIBLE,
                                     0, 26, 240, 294, nullptr, nullptr, instance, nullptr);
        SetForegroundWindow(window);
    }
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0))
        DispatchMessage(&message);
    return 0;
}

// A program that stops serving its messages once its window is up, as a hung program does.
int hungMain(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = plainWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"Hung";
    RegisterClass(&windowClass);
    HWND window =
        CreateWindowEx(0, u"Hung", u"Hung", WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(window);
    MSG message{};
    PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(INFINITE);
    return 0;
}

class QuickMenuTasks : public ::testing::Test {
  protected:
    void SetUp() override {
        auto booted = testing_support::bootForResidentProgram(m_folder.path() / "image");
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        m_machine->registerBuiltin(u"\\Windows\\plain.exe", plainMain);
        m_machine->registerBuiltin(u"\\Windows\\hung.exe", hungMain);
    }

    void launch(const char16_t* path, const char16_t* commandLine = u"") {
        ASSERT_TRUE(m_machine->launch(path, commandLine).ok());
        m_machine->runFor(200);
    }

    void openMenu() {
        launch(u"\\Windows\\norvplus.exe");
        HWND mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(mainWindow, nullptr);
        m_machine->post(mainWindow, MSG_TRAY_MENU, 1, WM_LBUTTONDOWN);
        m_machine->runFor(200);
        ASSERT_NE(m_machine->findWindow(u"PALKAOMenu", std::nullopt), nullptr);
        m_screen = m_machine->screenImage();
    }

    std::uint32_t pixel(int x, int y) const { return m_screen.pixels[y * m_screen.width + x]; }

    // The background is a vertical gradient, so a place with nothing drawn on it has the colour
    // of the same line beyond the text, near the menu's right border.
    bool drawnInRow(int row, int left, int right) const {
        int top = ROW_TOP + ROW_HEIGHT * row;
        for (int y = top; y < top + 16; ++y) {
            for (int x = MENU_LEFT + left; x < MENU_LEFT + right; ++x) {
                if (pixel(x, y) != pixel(MENU_LEFT + 133, y))
                    return true;
            }
        }
        return false;
    }
    bool rowHasIcon(int row) const { return drawnInRow(row, 7, 23); }
    bool rowHasText(int row) const { return drawnInRow(row, 24, 133); }

    testing_support::TemporaryFolder m_folder;
    std::unique_ptr<platform::Machine> m_machine;
    platform::ScreenImage m_screen;
};

TEST_F(QuickMenuTasks, AWindowWithoutAnIconIsListedAndTheNextRowsKeepTheirOwnIcons) {
    launch(u"\\Windows\\fexplore.exe");
    launch(u"\\Windows\\plain.exe", u"No Icon");
    launch(u"\\Windows\\calc.exe");
    openMenu();
    // Calculator, the window without an icon, File Explorer.
    EXPECT_TRUE(rowHasIcon(0));
    EXPECT_TRUE(rowHasText(1));
    EXPECT_FALSE(rowHasIcon(1));
    EXPECT_TRUE(rowHasIcon(2));
    EXPECT_TRUE(rowHasText(2));
    EXPECT_FALSE(rowHasText(3));
}

TEST_F(QuickMenuTasks, TwoWindowsOfOneClassAndTitleAreBothListedAndAWindowTitledDesktopIsNot) {
    launch(u"\\Windows\\plain.exe", u"desktop");
    launch(u"\\Windows\\plain.exe", u"twin");
    openMenu();
    EXPECT_TRUE(rowHasText(0));
    EXPECT_TRUE(rowHasText(1));
    EXPECT_FALSE(rowHasText(2));

    // Either row acts on the window that the lookup by class and title finds first.
    HWND first = m_machine->findWindow(u"Twin", u"Twin");
    m_machine->stylus(platform::StylusAction::Down, MENU_LEFT + 50, ROW_TOP + ROW_HEIGHT + 8);
    m_machine->stylus(platform::StylusAction::Up, MENU_LEFT + 50, ROW_TOP + ROW_HEIGHT + 8);
    m_machine->runFor(200);
    EXPECT_EQ(m_machine->foregroundWindow(), first);
    EXPECT_EQ(m_machine->findWindow(u"PALKAOMenu", std::nullopt), nullptr);
}

// Close All asks the hung program first; the quick menu does not wait for it, closes the next task
// and still answers. The list is filled without the hung program's own icon.
TEST_F(QuickMenuTasks, CloseAllGoesPastAHungProgramAndTheQuickMenuKeepsAnswering) {
    launch(u"\\Windows\\plain.exe", u"Answers");
    launch(u"\\Windows\\hung.exe");
    // Long enough without serving its messages to count as hung.
    m_machine->runFor(6000);
    openMenu();
    HWND menu = m_machine->findWindow(u"PALKAOMenu", std::nullopt);
    ASSERT_NE(menu, nullptr);
    m_machine->post(menu, WM_COMMAND, IDM_TASK_CLOSE_ALL, 0);
    m_machine->runFor(10000);
    EXPECT_EQ(m_machine->findWindow(u"Plain", u"Answers"), nullptr);
    EXPECT_NE(m_machine->findWindow(u"Hung", u"Hung"), nullptr);
    HWND mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_TRUE(m_machine->send(mainWindow, WM_NULL, 0, 0).ok());
}

} // namespace
