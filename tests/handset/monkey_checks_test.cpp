// The monkey's own checks: a watched program whose window stops answering is reported as a hang,
// one that leaks a kernel handle, a graphics object or a window on every cycle as growth, each
// with a failed status and a line that says what happened; the same program using and freeing
// the same things every cycle passes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handset/monkey.h"
#include "platform/platform.h"
#include "support/resident_machine.h"
#include "support/temporary_folder.h"

namespace {

const std::u16string kFixtureProgram = u"\\Windows\\monkeyfixture.exe";
const char16_t* const kFixtureClass = u"MonkeyFixture";
const char16_t* const kLeakedClass = u"MonkeyFixtureLeak";
constexpr UINT kCycleTimer = 1;
constexpr UINT kCycleMs = 2000;
constexpr int kCyclesBeforeHang = 60;    // two minutes of device time
constexpr int kCyclesBeforeOpening = 15; // half a minute

enum class Misbehaviour { None, OpensEveryProgram, StopsAnswering, LeaksHandle, LeaksGdiObject, LeaksWindow };

/// The programs a user may open once each and leave open: each keeps a window or two.
const char16_t* const kEveryProgram[][2] = {
    {u"\\Windows\\calc.exe", nullptr},         {u"\\Windows\\fexplore.exe", nullptr},
    {u"\\Windows\\ctlpnl.exe", nullptr},       {u"\\Windows\\instmsgr.exe", nullptr},
    {u"\\Windows\\tmail.exe", nullptr},        {u"\\Windows\\poutlook.exe", u"contacts"},
    {u"\\Windows\\poutlook.exe", u"calendar"}, {u"\\Windows\\poutlook.exe", u"tasks"},
    {u"\\Windows\\AddRingTone.exe", nullptr},  {u"\\Windows\\BackLight.exe", nullptr},
    {u"\\Windows\\ButtonLock.exe", nullptr},   {u"\\Windows\\BTSetting.exe", nullptr},
};

/// What the fixture program does on each cycle; set before the machine starts it.
Misbehaviour misbehaviour = Misbehaviour::None;
int cycles = 0;

void cycle() {
    ++cycles;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HWND extra =
        CreateWindowEx(0, kLeakedClass, nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    switch (misbehaviour) {
    case Misbehaviour::OpensEveryProgram:
        // Once the monkey has taken its counts after start-up.
        if (cycles == kCyclesBeforeOpening) {
            for (const auto& program : kEveryProgram) {
                PROCESS_INFORMATION started{};
                if (CreateProcess(program[0], program[1], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  nullptr, &started)) {
                    CloseHandle(started.hThread);
                    CloseHandle(started.hProcess);
                }
            }
        }
        break;
    case Misbehaviour::StopsAnswering:
        if (cycles == kCyclesBeforeHang) {
            // Waits for an event no one will set: the window never answers again.
            WaitForSingleObject(event, INFINITE);
        }
        break;
    case Misbehaviour::LeaksHandle:
        event = nullptr;
        break;
    case Misbehaviour::LeaksGdiObject:
        pen = nullptr;
        break;
    case Misbehaviour::LeaksWindow:
        extra = nullptr;
        break;
    case Misbehaviour::None:
        break;
    }
    if (event != nullptr)
        CloseHandle(event);
    if (pen != nullptr)
        DeleteObject(pen);
    if (extra != nullptr)
        DestroyWindow(extra);
}

LRESULT fixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kCycleTimer) {
        cycle();
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int fixtureMain(HINSTANCE instance, LPCWSTR) {
    for (const char16_t* name : {kFixtureClass, kLeakedClass}) {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = name == kFixtureClass ? fixtureProc : DefWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = name;
        RegisterClass(&windowClass);
    }
    // Hidden, as a resident program's main window is, so no random tap reaches it.
    HWND window = CreateWindowEx(0, kFixtureClass, nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 instance, nullptr);
    SetTimer(window, kCycleTimer, kCycleMs, nullptr);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

struct Outcome {
    int status = 0;
    std::string report;
};

Outcome monkeyWith(Misbehaviour chosen) {
    testing_support::TemporaryFolder folder;
    auto machine = testing_support::bootForResidentProgram(folder.path() / "image");
    EXPECT_TRUE(machine.ok());
    if (!machine.ok()) {
        return {};
    }
    misbehaviour = chosen;
    cycles = 0;
    (*machine)->registerBuiltin(kFixtureProgram, fixtureMain);
    handset::MonkeyOptions options;
    options.seed = 7;
    options.hours = 0.1;
    options.programs.push_back({kFixtureProgram, kFixtureClass});
    std::ostringstream out;
    Outcome outcome;
    outcome.status = handset::runMonkey(**machine, options, out);
    outcome.report = out.str();
    return outcome;
}

TEST(MonkeyChecks, AProgramThatUsesAndFreesTheSameThingsEveryCyclePasses) {
    const Outcome outcome = monkeyWith(Misbehaviour::None);
    EXPECT_EQ(outcome.status, 0) << outcome.report;
    EXPECT_NE(outcome.report.find("monkey: ok (seed 7)"), std::string::npos) << outcome.report;
    EXPECT_GT(cycles, kCyclesBeforeHang);
}

TEST(MonkeyChecks, EveryProgramOpenedOnceAndLeftOpenIsNoGrowth) {
    const Outcome outcome = monkeyWith(Misbehaviour::OpensEveryProgram);
    EXPECT_EQ(outcome.status, 0) << outcome.report;
    EXPECT_NE(outcome.report.find("monkey: ok (seed 7)"), std::string::npos) << outcome.report;
}

struct FaultCase {
    const char* what;
    Misbehaviour misbehaviour;
    std::string line; // the start of the line that names the failure
};

TEST(MonkeyChecks, AHangOrALeakPerCycleFailsTheSessionWithALineThatSaysWhat) {
    const std::vector<FaultCase> cases = {
        {"a window that stops answering", Misbehaviour::StopsAnswering,
         "monkey failed: hang: the window MonkeyFixture of \\Windows\\monkeyfixture.exe did not answer "
         "within "
         "1000 ms of device time"},
        {"a kernel handle leaked per cycle", Misbehaviour::LeaksHandle, "monkey failed: growth: handles "},
        {"a graphics object leaked per cycle", Misbehaviour::LeaksGdiObject,
         "monkey failed: growth: GDI objects "},
        {"a window leaked per cycle", Misbehaviour::LeaksWindow, "monkey failed: growth: windows "},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = monkeyWith(c.misbehaviour);
        EXPECT_EQ(outcome.status, 1) << outcome.report;
        EXPECT_NE(outcome.report.find("\n" + c.line), std::string::npos) << outcome.report;
        EXPECT_NE(outcome.report.find("replay: handset monkey --seed 7 --hours 0.1"), std::string::npos)
            << outcome.report;
    }
}

} // namespace
