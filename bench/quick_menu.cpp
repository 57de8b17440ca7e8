// Host time from the tap on the main tray icon to the quick menu painted with its task rows, with
// ten programs running: File Explorer, Calculator, Contacts, Calendar, Tasks, the messenger,
// Bluetooth settings and a control panel page, beside the phone application and the Today screen.
// Each sample opens the menu (the tray callback, its window, the task list fill on its worker
// thread and the repaint with the rows) and the handset runs until nothing is left to do; the menu
// is then closed again by a second tap, which is not timed. Prints the median and the spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/user.h"
#include "support/booted_machine.h"

namespace {

const UINT MSG_TRAY_MENU = 3001;

struct Launch {
    const char16_t* path;
    const char16_t* commandLine;
};

const Launch PROGRAMS[] = {
    {u"\\Windows\\ctlpnl.exe", u"cplmain.cpl,3"},
    {u"\\Windows\\BTSetting.exe", u""},
    {u"\\Windows\\instmsgr.exe", u""},
    {u"\\Windows\\poutlook.exe", u"tasks"},
    {u"\\Windows\\poutlook.exe", u"calendar"},
    {u"\\Windows\\poutlook.exe", u""},
    {u"\\Windows\\calc.exe", u""},
    {u"\\Windows\\fexplore.exe", u""},
};

void tapTray(platform::Machine& machine, HWND mainWindow) {
    machine.post(mainWindow, MSG_TRAY_MENU, 1, WM_LBUTTONDOWN);
    machine.runUntilIdle();
}

} // namespace

int main(int argc, char** argv) {
    int samples = 200;
    if (argc > 1)
        samples = std::atoi(argv[1]);
    if (samples <= 0)
        samples = 1;

    testing_support::TemporaryFolder folder;
    std::filesystem::path image = folder.path() / "image";
    platform::Status prepared = device::prepareImage(image);
    if (!prepared.ok()) {
        std::fprintf(stderr, "%s\n", prepared.error().c_str());
        return 1;
    }
    platform::MachineConfig config;
    config.imageDir = image;
    auto booted = platform::Machine::boot(config);
    if (!booted.ok()) {
        std::fprintf(stderr, "%s\n", booted.error().c_str());
        return 1;
    }
    platform::Machine& machine = *booted.value();
    device::registerBuiltins(machine);
    machine.runFor(1000);
    for (const Launch& program : PROGRAMS) {
        if (!machine.launch(program.path, program.commandLine).ok()) {
            std::fprintf(stderr, "cannot start a program of the benchmark\n");
            return 1;
        }
        machine.runFor(200);
    }
    if (!machine.launch(u"\\Windows\\norvplus.exe", u"").ok()) {
        std::fprintf(stderr, "cannot start the resident program\n");
        return 1;
    }
    machine.runFor(500);
    HWND mainWindow = machine.findWindow(u"__NORVPLUS__", std::nullopt);
    if (mainWindow == nullptr) {
        std::fprintf(stderr, "the resident program has no main window\n");
        return 1;
    }

    std::vector<double> microseconds;
    for (int i = 0; i < samples; ++i) {
        auto start = std::chrono::steady_clock::now();
        tapTray(machine, mainWindow);
        microseconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6);
        if (machine.findWindow(u"PALKAOMenu", std::nullopt) == nullptr) {
            std::fprintf(stderr, "the quick menu did not open\n");
            return 1;
        }
        tapTray(machine, mainWindow);
    }
    std::sort(microseconds.begin(), microseconds.end());
    std::printf("quick menu openings     %d\n", samples);
    std::printf("tray tap to rows        %.1f us median (%.1f fastest, %.1f slowest)\n",
                microseconds[microseconds.size() / 2], microseconds.front(), microseconds.back());
    return 0;
}
