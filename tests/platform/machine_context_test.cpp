// Each booted machine keeps its own per-boot state: two machines in one process see their own
// registry, files, windows, handles and clock, and code that runs outside any machine stops with a
// message instead of reaching into one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gdi/screen.h"
#include "hardware/hardware_model.h"
#include "kernel/kernel.h"
#include "platform/platform.h"
#include "registry/store.h"
#include "support/booted_machine.h"
#include "user/window_manager.h"

namespace {

using testing_support::bootFreshImage;
using testing_support::TemporaryFolder;

// Two machines are booted side by side, each from its own image folder, start time and registry
// seed, and the tests compare what the two report after one is changed. API calls run inside
// Machine::execute or a launched program, and their results come out through captured locals.
// Uptime, windows and pixels are read from outside through the Machine object. The closing tests
// boot nothing, because they check how the accessors of the kernel, windows, screen, hardware and
// registry answer when no machine is running.
constexpr std::uint32_t kRedPixel = 0xFF0000;
// Screen pixels hold red in the high byte, the reverse of COLORREF: the brush colour RGB(0, 0,
// 255) is 0xFF0000 as a COLORREF but shows up as 0x0000FF here.
constexpr std::uint32_t kBluePixel = 0x0000FF;

/// Opens a top-level window titled by its command line, filled red for "Red" and blue otherwise,
/// and serves it until the window is closed.
int colouredWindowProgram(HINSTANCE instance, LPCWSTR commandLine) {
    bool red = std::u16string_view(commandLine) == u"Red";
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"Coloured";
    windowClass.hbrBackground = CreateSolidBrush(red ? RGB(255, 0, 0) : RGB(0, 0, 255));
    RegisterClass(&windowClass);
    // The window covers x 20 to 119 and y 60 to 159, so the point 50,100 that the tests sample
    // lies inside it.
    CreateWindowEx(0, u"Coloured", commandLine, WS_POPUP | WS_VISIBLE, 20, 60, 100, 100, nullptr, nullptr,
                   instance, nullptr);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    DeleteObject(windowClass.hbrBackground);
    return 0;
}

struct SideBySide {
    std::string name;
    std::int64_t startUnixMs;
    const char* registrySeed;
};

class MachineContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const SideBySide machines[] = {
            {"Red", 1136073600000, "key HKCU\\Software\\Side\nvalue \"Name\" sz \"Red\"\n"},
            {"Blue", 1262304000000, "key HKCU\\Software\\Side\nvalue \"Name\" sz \"Blue\"\n"},
        };
        // Index 0 is Red and index 1 is Blue; red() and blue() depend on this order.
        for (int i = 0; i < 2; ++i) {
            platform::MachineConfig config;
            config.startUnixMs = machines[i].startUnixMs;
            auto booted = bootFreshImage(m_folders[i].path() / "image", config, machines[i].registrySeed);
            // A fatal failure in SetUp makes GoogleTest skip the test body, so red() and blue()
            // are not called on an empty pointer.
            ASSERT_TRUE(booted.ok()) << booted.error();
            m_machines[i] = std::move(booted.value());
            m_machines[i]->registerBuiltin(u"\\Windows\\coloured.exe", colouredWindowProgram);
        }
    }

    // The reference dangles once m_machines[0] is reset, so red() must not be used after that.
    platform::Machine& red() { return *m_machines[0]; }
    platform::Machine& blue() { return *m_machines[1]; }

    /// The text of HKCU\Software\Side, Name as the machine's own registry calls read it.
    static std::u16string sideName(platform::Machine& machine) {
        // The name stays empty if the key or value cannot be read, which then fails the comparison
        // with "Red" or "Blue".
        std::u16string name;
        machine.execute([&] {
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Side", 0, 0, &key) != ERROR_SUCCESS) {
                return;
            }
            WCHAR text[32] = {};
            // The size is in bytes, not characters: 32 characters of two bytes make 64.
            DWORD size = sizeof text;
            if (RegQueryValueEx(key, u"Name", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                ERROR_SUCCESS) {
                name = text;
            }
            RegCloseKey(key);
        });
        return name;
    }

    // Pixels are stored row by row, so on an image 240 wide the point 50,100 is index 100 * 240 +
    // 50 = 24050. The coordinates are not checked and must lie inside the image.
    static std::uint32_t pixelAt(platform::Machine& machine, int x, int y) {
        platform::ScreenImage image = machine.screenImage();
        return image.pixels[static_cast<std::size_t>(y) * image.width + x];
    }

    // Members are destroyed in reverse order, so the machines go before the folders that hold
    // their images.
    TemporaryFolder m_folders[2];
    std::unique_ptr<platform::Machine> m_machines[2];
};

TEST_F(MachineContextTest, EachMachineReadsAndWritesItsOwnRegistryAndFiles) {
    EXPECT_EQ(sideName(red()), u"Red");
    EXPECT_EQ(sideName(blue()), u"Blue");

    red().execute([] {
        HANDLE file = CreateFile(u"\\My Documents\\red.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        // ASSERT returns from the lambda alone; the rest of the test still runs.
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    });
    DWORD seenByRed = 0;
    // Starting from 0 means the later INVALID_FILE_ATTRIBUTES must have come from the call made in
    // blue.
    DWORD seenByBlue = 0;
    red().execute([&] { seenByRed = GetFileAttributes(u"\\My Documents\\red.txt"); });
    blue().execute([&] { seenByBlue = GetFileAttributes(u"\\My Documents\\red.txt"); });
    EXPECT_NE(seenByRed, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(seenByBlue, INVALID_FILE_ATTRIBUTES);
}

TEST_F(MachineContextTest, EachMachineRunsOnItsOwnClock) {
    // Time is simulated and moves by exactly the amount asked for, which is why the checks can
    // demand equality: red reaches 5000 while blue, never run, stays at 0.
    red().runFor(5000);
    EXPECT_EQ(red().uptimeMs(), 5000u);
    EXPECT_EQ(blue().uptimeMs(), 0u);
    EXPECT_EQ(red().deviceUnixMs(), 1136073600000 + 5000);
    EXPECT_EQ(blue().deviceUnixMs(), 1262304000000);
    DWORD redTicks = 0;
    DWORD blueTicks = 0;
    red().execute([&] { redTicks = GetTickCount(); });
    blue().execute([&] { blueTicks = GetTickCount(); });
    EXPECT_EQ(redTicks, 5000u);
    EXPECT_EQ(blueTicks, 0u);
}

TEST_F(MachineContextTest, EachMachineShowsOnlyItsOwnWindowsAndPixels) {
    // No runFor follows the launches, so launch has to return with the window already created and
    // painted.
    ASSERT_TRUE(red().launch(u"coloured", u"Red").ok());
    ASSERT_TRUE(blue().launch(u"coloured", u"Blue").ok());

    EXPECT_NE(red().findWindow(u"Coloured", u"Red"), nullptr);
    EXPECT_EQ(red().findWindow(u"Coloured", u"Blue"), nullptr);
    EXPECT_NE(blue().findWindow(u"Coloured", u"Blue"), nullptr);
    EXPECT_EQ(blue().findWindow(u"Coloured", u"Red"), nullptr);
    // Both windows sit at the same place, so on a shared screen the blue one, launched last, would
    // hide the red.
    EXPECT_EQ(pixelAt(red(), 50, 100), kRedPixel);
    EXPECT_EQ(pixelAt(blue(), 50, 100), kBluePixel);

    // One machine ending leaves the other whole: its window, its pixels, its graphics objects.
    HWND blueWindow = blue().findWindow(u"Coloured", u"Blue");
    m_machines[0].reset();
    // Erasing forces the background to be filled again with the class brush, so the pixel check
    // tests the surviving brush and not just old pixels.
    blue().execute([&] { InvalidateRect(blueWindow, nullptr, TRUE); });
    blue().runFor(100);
    EXPECT_EQ(pixelAt(blue(), 50, 100), kBluePixel);
    ASSERT_TRUE(blue().post(blueWindow, WM_CLOSE, 0, 0));
    EXPECT_EQ(blue().findWindow(u"Coloured", u"Blue"), nullptr);
}

TEST_F(MachineContextTest, KernelHandlesAndNamedObjectsBelongToTheirMachine) {
    HANDLE redEvent = nullptr;
    red().execute([&] { redEvent = CreateEvent(nullptr, TRUE, FALSE, u"Shared"); });
    ASSERT_NE(redEvent, nullptr);

    // The same name in the other machine makes a new object, and the first machine's handle
    // names nothing there.
    DWORD blueError = 0;
    // Starts as TRUE so that the FALSE expected below must come from SetEvent.
    BOOL blueSet = TRUE;
    blue().execute([&] {
        blueSet = SetEvent(redEvent);
        // The error has to be read before CreateEvent, which sets the last error itself.
        blueError = GetLastError();
        HANDLE blueEvent = CreateEvent(nullptr, TRUE, FALSE, u"Shared");
        // Had the name been shared, CreateEvent would still return a handle but report
        // ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        CloseHandle(blueEvent);
    });
    EXPECT_EQ(blueSet, FALSE);
    EXPECT_EQ(blueError, static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Red's event must still work after blue failed to set it and closed its own object of the
    // same name.
    red().execute([&] {
        EXPECT_EQ(SetEvent(redEvent), TRUE);
        EXPECT_EQ(CloseHandle(redEvent), TRUE);
    });
}

// Reaching a machine's parts from code that runs for none is a programming error: it stops with a
// message naming the part instead of following a null pointer.
TEST(MachineAccessorsDeathTest, StopWithAMessageOutsideAMachine) {
    // The threadsafe style runs the test binary afresh for each death check instead of continuing
    // from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Accessor {
        const char* message;
        std::function<void()> use;
    };
    const Accessor accessors[] = {
        {"the kernel used outside a running machine", [] { platform::kernel::runningKernel(); }},
        {"the window system used outside a running machine", [] { platform::user::windowManager(); }},
        {"the screen used outside a running machine", [] { platform::gdi::screen(); }},
        {"the hardware used outside a running machine", [] { platform::hardware::hardware(); }},
    };
    for (const Accessor& accessor : accessors) {
        // The message is matched as a regular expression against what the dying process writes to
        // stderr, so special characters in it would need escaping.
        EXPECT_DEATH(accessor.use(), accessor.message);
    }
}

// These accessors report the absence of a machine as null, so callers can test for one where the
// accessors above would stop the process.
TEST(MachineAccessorsTest, PointerAccessorsAreNullOutsideAMachine) {
    EXPECT_EQ(platform::kernel::currentKernel(), nullptr);
    EXPECT_EQ(platform::user::currentWindowManager(), nullptr);
    EXPECT_EQ(platform::gdi::currentScreen(), nullptr);
    EXPECT_EQ(platform::hardware::currentHardware(), nullptr);
    EXPECT_EQ(platform::currentRegistry(), nullptr);
}

} // namespace
