// The taskbar's volume icon and its popup: operated by another program through synchronous
// messages and the popup's window structure, opened and used with the stylus, closed when the
// stylus goes elsewhere, and the icon's picture following the ringer's state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/image.h"
#include "device/programs/media.h"
#include "device/shell/taskbar_layout.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

constexpr int kWidth = 240;

/// What the operating program found on its way through the popup.
struct Operation {
    bool ran = false;
    bool popupFound = false;
    bool popupWasTopmostDialog = false;
    bool workerFirst = false;
    bool innerFound = false;
    bool controlFound = false;
    int settingChanges = 0; // WM_WININICHANGE seen while the command was being handled
};
Operation g_operation;

bool hasClass(HWND window, std::u16string_view name) {
    WCHAR className[64] = {};
    GetClassName(window, className, 64);
    return platform::equalsIgnoreCase(className, name);
}

LRESULT listenerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WININICHANGE) {
        ++g_operation.settingChanges;
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Operates the popup as a program that sets the ringer from outside does: a synchronous tap on the
// icon, then through the popup's windows to the inner dialog's command. The command line says
// which command ("522" or "523").
int operatorProgram(HINSTANCE, LPCWSTR commandLine) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = listenerProcedure;
    windowClass.lpszClassName = u"VolumeOperator";
    RegisterClass(&windowClass);
    CreateWindowEx(0, u"VolumeOperator", u"operator", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                   nullptr);

    const int command = std::u16string_view(commandLine) == u"523" ? 523 : 522;
    Operation& found = g_operation;
    found.ran = true;
    HWND bar = FindWindow(u"HHTaskBar", nullptr);
    const LPARAM point = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN) - 72, 10);
    SendMessage(bar, WM_LBUTTONDOWN, 0, point);
    SendMessage(bar, WM_LBUTTONUP, 0, point);
    HWND popup = FindWindow(u"Dialog", nullptr);
    HWND today = FindWindow(u"DesktopExplorerWindow", nullptr);
    if (popup) {
        found.popupFound = true;
        found.popupWasTopmostDialog = GetWindow(popup, GW_OWNER) == bar;
        ShowWindow(popup, SW_HIDE);
        HWND worker = GetWindow(popup, GW_CHILD);
        found.workerFirst = worker && hasClass(worker, u"WORKER");
        HWND inner = nullptr;
        for (HWND child = worker ? GetWindow(worker, GW_CHILD) : nullptr; child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (hasClass(child, u"Dialog")) {
                inner = child;
                break;
            }
        }
        if (inner) {
            found.innerFound = true;
            HWND control = GetDlgItem(inner, command);
            found.controlFound = control != nullptr;
            found.settingChanges = 0;
            SendMessage(inner, WM_COMMAND, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(control));
        }
    }
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(today) | 1));
    return 0;
}

class VolumeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_operation = Operation{};
        machine->registerBuiltin(u"\\Windows\\volumeop.exe", operatorProgram);
        ASSERT_TRUE(device::startShell(*machine).ok());
        machine->runFor(100);
        today = machine->findWindow(device::shell::kTodayClassName, std::nullopt);
        ASSERT_NE(today, nullptr);
    }

    std::u16string sound() {
        std::u16string text;
        machine->execute([&] {
            HKEY key = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", 0, KEY_READ, &key) == 0) {
                WCHAR buffer[261] = {};
                DWORD size = sizeof(buffer) - sizeof(WCHAR);
                if (RegQueryValueEx(key, u"Sound", nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer),
                                    &size) == 0) {
                    text = buffer;
                }
                RegCloseKey(key);
            }
        });
        return text;
    }

    void setSound(std::u16string_view text) {
        std::u16string value(text);
        machine->execute([&] {
            HKEY key = nullptr;
            DWORD disposition = 0;
            RegCreateKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition);
            RegSetValueEx(key, u"Sound", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
            RegCloseKey(key);
        });
    }

    void operate(std::u16string_view command) {
        ASSERT_TRUE(machine->launch(u"\\Windows\\volumeop.exe", command).ok());
        machine->runFor(100);
        ASSERT_TRUE(g_operation.ran);
    }

    HWND popup() { return machine->findWindow(device::shell::kDialogClassName, u"Volume"); }

    void tap(int x, int y) {
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
        machine->runFor(50);
    }

    void tapIcon() { tap(kWidth - 72, 10); }

    void tapButton(HWND window, int id) {
        RECT rect{};
        machine->execute([&] { GetWindowRect(GetDlgItem(window, id), &rect); });
        ASSERT_LT(rect.left, rect.right);
        tap((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    /// The popup's inner dialog, found the way the operating program finds it.
    HWND innerOf(HWND outer) {
        HWND inner = nullptr;
        machine->execute([&] {
            HWND worker = GetWindow(outer, GW_CHILD);
            inner = worker ? GetWindow(worker, GW_CHILD) : nullptr;
        });
        return inner;
    }

    BootedMachine machine;
    HWND today = nullptr;
};

TEST_F(VolumeTest, AnotherProgramSetsVibrateAndOffThroughThePopup) {
    const std::u16string factory = sound();
    ASSERT_FALSE(factory.empty());
    struct Case {
        const char16_t* command;
        const char16_t* marker;
    };
    for (Case c : {Case{u"522", u"*vibrate*"}, Case{u"523", u"*none*"}}) {
        SCOPED_TRACE(platform::toUtf8(c.command));
        g_operation = Operation{};
        operate(c.command);
        EXPECT_TRUE(g_operation.popupFound);
        EXPECT_TRUE(g_operation.popupWasTopmostDialog);
        EXPECT_TRUE(g_operation.workerFirst);
        EXPECT_TRUE(g_operation.innerFound);
        EXPECT_TRUE(g_operation.controlFound);
        // The settings change reached the operating program's window while its command ran.
        EXPECT_GE(g_operation.settingChanges, 1);
        EXPECT_EQ(sound(), c.marker);
        // The popup went after its command; the Today screen is in front.
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(machine->foregroundWindow(), today);
    }
}

TEST_F(VolumeTest, ATapOnTheIconOpensThePopupAndItsButtonsSetTheRinger) {
    const std::u16string factory = sound();
    tapIcon();
    HWND outer = popup();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(machine->foregroundWindow(), outer);
    // Below the bar, under the icon, and the first "Dialog" any program finds.
    for (const auto& info : machine->topLevelWindows()) {
        if (info.window == outer) {
            EXPECT_EQ(info.rect.top, device::shell::kTaskbarHeight);
            EXPECT_LE(info.rect.left, kWidth - 72);
            EXPECT_GT(info.rect.right, kWidth - 72);
        }
    }
    HWND inner = innerOf(outer);
    ASSERT_NE(inner, nullptr);

    tapButton(inner, device::shell::kVolumeVibrateId);
    EXPECT_EQ(sound(), u"*vibrate*");
    EXPECT_EQ(popup(), nullptr);

    // Off replaces the marker; On brings back the ring tone the first marker replaced.
    tapIcon();
    ASSERT_NE(popup(), nullptr);
    tapButton(innerOf(popup()), device::shell::kVolumeOffId);
    EXPECT_EQ(sound(), u"*none*");
    tapIcon();
    ASSERT_NE(popup(), nullptr);
    tapButton(innerOf(popup()), device::shell::kVolumeOnId);
    EXPECT_EQ(sound(), factory);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(machine->foregroundWindow(), today);
}

TEST_F(VolumeTest, OnWithoutASavedToneRingsWithTheFactoryTone) {
    setSound(u"*VIBRATE*");
    tapIcon();
    ASSERT_NE(popup(), nullptr);
    tapButton(innerOf(popup()), device::shell::kVolumeOnId);
    EXPECT_EQ(sound(), device::programs::kFactoryRingTone);
}

TEST_F(VolumeTest, ThePopupClosesOnASecondTapAndWhenTheStylusGoesElsewhere) {
    const std::u16string before = sound();
    tapIcon();
    ASSERT_NE(popup(), nullptr);
    tapIcon();
    EXPECT_EQ(popup(), nullptr);

    tapIcon();
    ASSERT_NE(popup(), nullptr);
    tap(kWidth / 2, 250); // on the Today screen
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(machine->foregroundWindow(), today);
    EXPECT_EQ(sound(), before);

    // Hidden by a program that then sends nothing, it does not stay around for ever.
    tapIcon();
    HWND outer = popup();
    ASSERT_NE(outer, nullptr);
    machine->execute([&] { ShowWindow(outer, SW_HIDE); });
    machine->runFor(100);
    EXPECT_NE(popup(), nullptr);
    machine->runFor(3000);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(sound(), before);
}

TEST_F(VolumeTest, TheIconShowsTheRingersState) {
    struct Case {
        const char16_t* sound;
        std::uint32_t waves;  // where the normal icon's first wave is
        std::uint32_t across; // where the off icon's cross runs
    };
    constexpr std::uint32_t kBar = 0x002880, kWhite = 0xFFFFFF, kYellow = 0xFFDC00, kRed = 0xFF0000;
    const Case cases[] = {
        {u"Ring-Classic.wav", kWhite, kBar},
        {u"*vibrate*", kYellow, kBar},
        {u"*none*", kBar, kRed},
        {u"*None*", kBar, kRed},
    };
    const int x = kWidth - 72 - device::shell::kTrayIconSize / 2;
    const int y = device::shell::kTrayIconTop;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8(c.sound));
        // Written behind the taskbar's back: it notices within its once-a-second look.
        setSound(c.sound);
        machine->runFor(1100);
        platform::ScreenImage screen = machine->screenImage();
        auto pixel = [&](int px, int py) {
            return screen.pixels[static_cast<std::size_t>(py * screen.width + px)];
        };
        EXPECT_EQ(pixel(x + 13, y + 4), c.waves);
        EXPECT_EQ(pixel(x + 12, y + 7), c.across);
        // The loudspeaker itself is always there.
        EXPECT_EQ(pixel(x + 2, y + 8), kWhite);
    }
}

} // namespace
