// The tray as programs see it through Shell_NotifyIcon, and as the user sees it on the taskbar:
// the add, modify and delete rules, the shell's own copies of pictures, icons going with their
// owner, and taps reported to the owner, from the bar and from the overflow popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/shell/taskbar_layout.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "resources/icon_origin.h"
#include "shell/tray.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

// Drives Shell_NotifyIcon from inside a booted machine and checks the outcome through its return
// value and last error, the tray's own icon list, and the event log. The fixture starts a small
// program whose window owns the icons and keeps that window's handle for the records the tests
// build. Taps go in as stylus input at positions taken from the layout functions, and whatever the
// owner receives collects in one global vector. A test has to clear that vector between two
// checks, and has to let the machine run after input so that the shell and the owner can handle
// it.
constexpr UINT kCallback = WM_USER + 77;

// The defaulted comparison lets a test compare the whole recorded vector at once, so a missing,
// extra or reordered message fails just as a wrong one does.
struct Callback {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Callback&) const = default;
};
// Global because a window procedure is a plain function with no room for a test object. It
// outlives each test, so SetUp empties it.
std::vector<Callback> g_callbacks;

// WM_CLOSE falls through to DefWindowProc, which destroys the window; the WM_DESTROY that follows
// posts the quit message and so ends the whole program. Closing the window is therefore enough to
// end the process as well.
LRESULT ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallback) {
        g_callbacks.push_back(Callback{message, wParam, lParam});
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// A program with one hidden window that owns tray icons and records their callbacks.
int ownerProgram(HINSTANCE, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ownerProcedure;
    windowClass.lpszClassName = u"TrayOwner";
    RegisterClass(&windowClass);
    CreateWindowEx(0, u"TrayOwner", u"owner", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG message;
    // WM_QUIT makes GetMessage return 0. Posted from outside, it ends this loop while the window
    // still exists, which the owner-exit test relies on.
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

/// A 16 x 16 icon of one colour.
HICON solidIcon(COLORREF color) {
    // A COLORREF keeps red in its low byte, while these pixels keep it in bits 16 to 23. RGB(255,
    // 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000 here, the same form the screen image is
    // compared in.
    std::vector<std::uint32_t> pixels(16 * 16,
                                      (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color));
    std::vector<std::uint8_t> mask(2 * 16, 0); // monochrome rows padded to 16 bits; 0 = opaque
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(16, 16, 1, 32, pixels.data());
    info.hbmMask = CreateBitmap(16, 16, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so the originals still belong to this
    // function and would leak if left.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return icon;
}

// Each test gets its own fixture object and with it a freshly booted machine, so icons and log
// lines never carry over from one test to the next.
class TrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_callbacks.clear();
        machine->registerBuiltin(u"\\Windows\\trayowner.exe", ownerProgram);
        auto pid = machine->launch(u"\\Windows\\trayowner.exe", u"");
        ASSERT_TRUE(pid.ok());
        // Gives the new program time to register its class and create its window; the lookup below
        // needs that window to exist.
        machine->runFor(100);
        owner = machine->findWindow(u"TrayOwner", std::nullopt);
        ASSERT_NE(owner, nullptr);
    }

    // The callback message and the icon are filled in whatever the flags say, so the flags alone
    // decide what the shell takes from the record. An icon added without NIF_MESSAGE stays silent
    // even though its record carries kCallback.
    NOTIFYICONDATA record(UINT id, UINT flags, HICON icon = nullptr) const {
        NOTIFYICONDATA data{};
        data.cbSize = sizeof(NOTIFYICONDATA);
        data.hWnd = owner;
        data.uID = id;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.hIcon = icon;
        return data;
    }

    /// Runs Shell_NotifyIcon on the device; returns its result and last error.
    std::pair<BOOL, DWORD> notify(DWORD message, NOTIFYICONDATA data) {
        std::pair<BOOL, DWORD> result{};
        machine->execute([&] {
            // Cleared first so that the value read afterwards comes from this call. It is read
            // within the same execute, before other work on the device can change it.
            SetLastError(0);
            result.first = Shell_NotifyIcon(message, &data);
            result.second = GetLastError();
        });
        return result;
    }

    // Keeps the tray's own order, so comparing with a literal vector checks the sequence of the
    // icons as well as which ones exist.
    std::vector<UINT> trayIds() {
        std::vector<UINT> ids;
        machine->execute([&] {
            for (const auto& icon : platform::shell::tray().icons()) {
                ids.push_back(icon.id);
            }
        });
        return ids;
    }

    // Tells two empty cases apart: "absent" means no icon has this id, while "none" comes from
    // describePicture for an icon without a picture.
    std::string pictureOf(UINT id) {
        std::string picture = "absent";
        machine->execute([&] {
            for (const auto& icon : platform::shell::tray().icons()) {
                if (icon.id == id) {
                    picture = platform::shell::describePicture(icon);
                }
            }
        });
        return picture;
    }

    // Reads the whole log, oldest entry first. Calling rfind with position 0 tests for the prefix
    // only at the start of the text, so a line that mentions the tray further on is left out.
    std::vector<std::string> trayEvents() {
        std::vector<std::string> lines;
        for (const auto& entry : machine->events().entries()) {
            if (entry.text.rfind("tray ", 0) == 0) {
                lines.push_back(entry.text);
            }
        }
        return lines;
    }

    // Presses and lifts at the centre of the rectangle, then runs the machine so that the messages
    // reach the owner before the test looks. A rectangle from 10 to 26 is hit at 18.
    void tap(const RECT& rect) {
        int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2;
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
        machine->runFor(50);
    }

    BootedMachine machine;
    // Tests that start the owner program a second time must look this handle up again, because
    // record() puts it into each notification.
    HWND owner = nullptr;
};

TEST_F(TrayTest, AddModifyDeleteFollowThePlatformRules) {
    EXPECT_EQ(notify(NIM_ADD, record(1, NIF_MESSAGE | NIF_ICON)), std::make_pair(TRUE, DWORD{0}));
    EXPECT_EQ(notify(NIM_ADD, record(2, NIF_ICON)).first, TRUE);
    // A duplicate of (owner, id) is refused and changes nothing.
    EXPECT_EQ(notify(NIM_ADD, record(1, NIF_ICON)), std::make_pair(FALSE, DWORD{ERROR_ALREADY_EXISTS}));
    // Modifying an unknown id does not create it, and deleting one is an error too.
    EXPECT_EQ(notify(NIM_MODIFY, record(9, NIF_ICON)).first, FALSE);
    EXPECT_EQ(notify(NIM_DELETE, record(9, 0)).first, FALSE);
    NOTIFYICONDATA wrongSize = record(3, NIF_ICON);
    wrongSize.cbSize = sizeof(NOTIFYICONDATA) - 4;
    EXPECT_EQ(notify(NIM_ADD, wrongSize), std::make_pair(FALSE, DWORD{ERROR_INVALID_PARAMETER}));
    NOTIFYICONDATA noOwner = record(4, NIF_ICON);
    // A handle value that belongs to no window.
    noOwner.hWnd = reinterpret_cast<HWND>(std::uintptr_t{0x123400});
    EXPECT_EQ(notify(NIM_ADD, noOwner).first, FALSE);
    // Starts as true so that the check passes only if the call really returned FALSE.
    bool nullRecord = true;
    machine->execute([&] { nullRecord = Shell_NotifyIcon(NIM_ADD, nullptr); });
    EXPECT_FALSE(nullRecord);
    // None of the refused calls above left a trace in the list.
    EXPECT_EQ(trayIds(), (std::vector<UINT>{1, 2}));

    EXPECT_EQ(notify(NIM_DELETE, record(1, 0)).first, TRUE);
    EXPECT_EQ(notify(NIM_DELETE, record(1, 0)).first, FALSE);
    EXPECT_EQ(notify(NIM_ADD, record(1, NIF_ICON)).first, TRUE);
    // A re-added icon goes to the end of the order.
    EXPECT_EQ(trayIds(), (std::vector<UINT>{2, 1}));
    // Only successful calls are logged: the duplicate add and the second delete of icon 1 have no
    // line. The pictures read "none" because the records carry a null icon despite NIF_ICON.
    EXPECT_EQ(trayEvents(),
              (std::vector<std::string>{"tray add TrayOwner 1 none", "tray add TrayOwner 2 none",
                                        "tray delete TrayOwner 1", "tray add TrayOwner 1 none"}));
}

TEST_F(TrayTest, TheShellKeepsItsOwnCopyOfThePictureAndItsOrigin) {
    HICON own = nullptr;
    HICON other = nullptr;
    machine->execute([&] {
        own = solidIcon(RGB(255, 0, 0));
        other = solidIcon(RGB(0, 0, 255));
        // The origin ties an icon to a program file and a resource id. The path is in capitals
        // here, unlike the one the owner was launched with, yet the picture is still described by
        // the bare "111" used for an owner's own icon. An icon from another program is described
        // by path, # and id.
        platform::resources::setIconOrigin(own, {u"\\Windows\\TRAYOWNER.EXE", 111});
        platform::resources::setIconOrigin(other, {u"\\Windows\\fexplore.exe", 0});
    });
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(notify(NIM_ADD, record(1, NIF_MESSAGE | NIF_ICON, own)).first, TRUE);
    ASSERT_EQ(notify(NIM_ADD, record(2, NIF_MESSAGE | NIF_ICON, other)).first, TRUE);
    // The caller may destroy its icon at once: the tray's copy stays usable.
    machine->execute([&] { DestroyIcon(own); });
    HICON copy = nullptr;
    BOOL copyUsable = FALSE;
    machine->execute([&] {
        // Icon 1 was added first, so it is at the front.
        copy = platform::shell::tray().icons().front().picture;
        ICONINFO info{};
        copyUsable = GetIconInfo(copy, &info);
        // GetIconInfo hands out new bitmaps that the caller has to delete; the tray's icon itself
        // is left alone.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    });
    EXPECT_NE(copy, own);
    EXPECT_TRUE(copyUsable);
    EXPECT_EQ(pictureOf(1), "111");
    EXPECT_EQ(pictureOf(2), "\\Windows\\fexplore.exe#0");

    // Modifying with NIF_ICON and no icon removes the picture; without NIF_ICON it stays.
    ASSERT_EQ(notify(NIM_MODIFY, record(2, NIF_MESSAGE)).first, TRUE);
    EXPECT_EQ(pictureOf(2), "\\Windows\\fexplore.exe#0");
    ASSERT_EQ(notify(NIM_MODIFY, record(2, NIF_ICON)).first, TRUE);
    EXPECT_EQ(pictureOf(2), "none");
    EXPECT_EQ(trayEvents().back(), "tray modify TrayOwner 2 none");
    // The line was written when the icon was added, so it keeps the origin known at that moment.
    EXPECT_EQ(trayEvents().front(), "tray add TrayOwner 1 111");
}

TEST_F(TrayTest, IconsGoWithTheirOwnerWindowAndProcess) {
    ASSERT_EQ(notify(NIM_ADD, record(1, NIF_ICON)).first, TRUE);
    (void)machine->send(owner, WM_CLOSE, 0, 0);
    // Lets the window's destruction and the program's exit run their course before the list is
    // read.
    machine->runFor(100);
    EXPECT_TRUE(trayIds().empty());

    // A program that ends without deleting its icons loses them too.
    ASSERT_TRUE(machine->launch(u"\\Windows\\trayowner.exe", u"").ok());
    machine->runFor(100);
    // The second run has a window of its own; the old handle names one that is gone, and an add
    // with it would be refused.
    owner = machine->findWindow(u"TrayOwner", std::nullopt);
    ASSERT_EQ(notify(NIM_ADD, record(5, NIF_ICON)).first, TRUE);
    ASSERT_EQ(trayIds(), std::vector<UINT>{5});
    // The loop ends without destroying the window: the process's end takes the window with it.
    machine->post(owner, WM_QUIT, 0, 0);
    machine->runFor(100);
    EXPECT_TRUE(trayIds().empty());
}

// Adds the running shell to the tray fixture, so that there is a taskbar to tap and to look at.
class TaskbarTest : public TrayTest {
  protected:
    void SetUp() override {
        TrayTest::SetUp();
        ASSERT_TRUE(device::startShell(*machine).ok());
        // The taskbar and the Today screen need time to come up before they can be tapped or
        // looked up.
        machine->runFor(200);
        width = machine->config().screenWidth;
    }

    int width = 0;
};

TEST_F(TaskbarTest, ATapReportsDownThenUpToTheOwnerAndSilentIconsReportNothing) {
    ASSERT_EQ(notify(NIM_ADD, record(10, NIF_MESSAGE | NIF_ICON)).first, TRUE);
    ASSERT_EQ(notify(NIM_ADD, record(11, NIF_ICON)).first, TRUE);
    // Asks for the layout of two icons on this screen width. Slots follow the order of adding, so
    // slot 0 is icon 10 and slot 1 is icon 11.
    auto layout = device::shell::layoutTray(width, 2);
    ASSERT_EQ(layout.slots.size(), 2u);
    tap(layout.slots[0]);
    // The owner gets its icon id in wParam and the mouse message in lParam.
    EXPECT_EQ(g_callbacks,
              (std::vector<Callback>{{kCallback, 10, WM_LBUTTONDOWN}, {kCallback, 10, WM_LBUTTONUP}}));
    g_callbacks.clear();
    tap(layout.slots[1]);
    EXPECT_TRUE(g_callbacks.empty());
    // The taskbar never takes the foreground from the Today screen.
    HWND foreground = machine->foregroundWindow();
    EXPECT_EQ(foreground, machine->findWindow(device::shell::kTodayClassName, std::nullopt));
}

TEST_F(TaskbarTest, IconsThatDoNotFitAreReachedThroughTheOverflowPopup) {
    const std::size_t count = 8;
    for (UINT id = 1; id <= count; ++id) {
        ASSERT_EQ(notify(NIM_ADD, record(id, NIF_MESSAGE | NIF_ICON)).first, TRUE);
    }
    auto layout = device::shell::layoutTray(width, count);
    // These two checks guard the premise: the test means nothing unless eight icons are too many
    // for the bar.
    ASSERT_TRUE(layout.chevron.has_value());
    ASSERT_LT(layout.slots.size(), count);
    // Icons without a slot go to the popup. With five slots, three would overflow and the last
    // popup index would be 2.
    const std::size_t overflow = count - layout.slots.size();
    tap(*layout.chevron);
    // A tap on the chevron is the shell's own business and reaches no icon owner.
    EXPECT_TRUE(g_callbacks.empty());
    ASSERT_NE(machine->findWindow(device::shell::kOverflowClassName, std::nullopt), nullptr);
    // The last icon added is the last one in the popup.
    tap(device::shell::overflowSlot(width, overflow, overflow - 1));
    EXPECT_EQ(g_callbacks,
              (std::vector<Callback>{{kCallback, count, WM_LBUTTONDOWN}, {kCallback, count, WM_LBUTTONUP}}));
    // Picking an icon closes the popup.
    EXPECT_EQ(machine->findWindow(device::shell::kOverflowClassName, std::nullopt), nullptr);

    // Once everything fits again the chevron and the popup are gone.
    tap(*layout.chevron);
    // Leaves icons 1 and 2. The popup was just opened again, so the deletions happen while it is
    // showing.
    for (UINT id = 3; id <= count; ++id) {
        ASSERT_EQ(notify(NIM_DELETE, record(id, 0)).first, TRUE);
    }
    machine->runFor(50);
    EXPECT_EQ(machine->findWindow(device::shell::kOverflowClassName, std::nullopt), nullptr);
    EXPECT_FALSE(device::shell::layoutTray(width, 2).chevron.has_value());
}

TEST_F(TaskbarTest, TheBarShowsItsBackgroundAndTheIconsPictures) {
    HICON red = nullptr;
    machine->execute([&] { red = solidIcon(RGB(255, 0, 0)); });
    ASSERT_EQ(notify(NIM_ADD, record(1, NIF_MESSAGE | NIF_ICON, red)).first, TRUE);
    machine->runFor(50);
    platform::ScreenImage screen = machine->screenImage();
    ASSERT_EQ(screen.width, width);
    // Pixels are stored row by row from the top, so (x, y) is found at y * width + x.
    auto pixel = [&](int x, int y) { return screen.pixels[static_cast<std::size_t>(y * screen.width + x)]; };
    EXPECT_EQ(pixel(1, 1), 0x002880u); // the bar's RGB(0, 40, 128)
    RECT slot = device::shell::layoutTray(width, 1).slots[0];
    // Eight pixels in from the slot's corner lies within the solid picture, clear of its edges.
    EXPECT_EQ(pixel(slot.left + 8, slot.top + 8), 0xFF0000u);
    // Below the bar is the Today screen's white background.
    EXPECT_EQ(pixel(width / 2, 200), 0xFFFFFFu);
}

TEST_F(TaskbarTest, TheProgramsSmallIconsShowInTheTrayWithTheirOrigin) {
    const char16_t* programs[] = {u"\\Windows\\Calc.exe", u"\\Windows\\fexplore.exe",
                                  u"\\Windows\\instmsgr.exe", u"\\Windows\\ctlpnl.exe"};
    UINT id = 1;
    for (const char16_t* program : programs) {
        SCOPED_TRACE(platform::toUtf8(program));
        HICON small = nullptr;
        UINT extracted = 0;
        // Passes no array for large icons and room for one small icon, starting at the program's
        // first icon.
        machine->execute([&] { extracted = ExtractIconEx(program, 0, nullptr, &small, 1); });
        ASSERT_EQ(extracted, 1u);
        ASSERT_NE(small, nullptr);
        ASSERT_EQ(notify(NIM_ADD, record(id, NIF_MESSAGE | NIF_ICON, small)).first, TRUE);
        // No test code sets an origin here, so the path and the id must come from the extraction
        // itself. The full path appears because the tray's owner is a different program.
        EXPECT_EQ(pictureOf(id), platform::toUtf8(program) + "#100");
        ++id;
    }
}

} // namespace
