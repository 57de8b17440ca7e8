// The Today item's refresh query: host time of one query with nothing changed, of one with every
// value changed followed by the repaint it asks for, the ratio of a query to the registry reads it
// has to make (the same reads done directly, in the same run), and one virtual day of the Today
// screen with the item and the resident program: host time and bytes written, against its floor
// (the same day's registry reads and writes straight on SQLite) in the same run. After the day, the
// Today screen is repainted whole, item and all, as a settings change makes it do, and its host
// time per repaint is printed.
//
// The queries run on a program thread of a booted handset that loads the item's library and
// calls its ordinal 240 itself, so a query is a direct call as it is on the Today screen's thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "device/image.h"
#include "platform/host/registry_store.h"
#include "platform/platform.h"
#include "process_io.h"
#include "registry_floor.h"
#include "support/booted_machine.h"
#include "support/temporary_folder.h"

namespace {

constexpr int kRounds = 2000;
const WCHAR* const kMainKey = u"Software\\Norv\\NorvPlus";

double medianMicroseconds(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

template <typename Work> double timeMicroseconds(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void setText(HKEY key, const WCHAR* name, const std::u16string& text) {
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

void setNumber(HKEY key, const WCHAR* name, DWORD value) {
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Writes one of two full sets of the values the item shows, so that every shown value changes.
void writeValueSet(int which) {
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, kMainKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    setText(key, u"Flags", which ? u"1101" : u"0000");
    setText(key, u"Settings", which ? u"1111111111111111" : u"0000000000000000");
    setNumber(key, u"BTRY", which ? 20 : 90);
    setNumber(key, u"MEM", which ? 30 : 70);
    setNumber(key, u"AVAIL", which ? 2000000 : 9000000);
    setText(key, u"Opr", which ? u"Network Two" : u"Network One");
    setNumber(key, u"phnProfile", which ? 1 : 2);
    setNumber(key, u"fwdProfile", which ? 3 : 4);
    setNumber(key, u"fwdinprogress", 0);
    setText(key, u"ShowDate", which ? u"Y" : u"N");
    RegCloseKey(key);
    for (int profile = 1; profile <= 4; ++profile) {
        std::u16string path = std::u16string(kMainKey) + (profile <= 2 ? u"\\P" : u"\\C") +
                              static_cast<char16_t>(u'0' + profile);
        RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr);
        setText(key, u"Name", u"Profile " + std::u16string(1, static_cast<char16_t>(u'0' + profile)));
        setText(key, u"NA", profile == 3 ? u"+100" : u"");
        setText(key, u"NOANS", u"");
        setText(key, u"BUSY", u"");
        RegCloseKey(key);
    }
}

// The registry reads one query makes, done directly: the main key's values, the two profile
// names with the divert profile's numbers, and the shortcut list's change mark.
void directReads() {
    WCHAR text[256] = {};
    DWORD number = 0;
    auto readText = [&](HKEY key, const WCHAR* name) {
        DWORD size = sizeof(text) - sizeof(WCHAR);
        RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    };
    auto readNumber = [&](HKEY key, const WCHAR* name) {
        DWORD size = sizeof(number);
        RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size);
    };
    HKEY key = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, kMainKey, 0, KEY_READ, &key);
    readText(key, u"Flags");
    readText(key, u"Settings");
    readNumber(key, u"BTRY");
    readNumber(key, u"MEM");
    readNumber(key, u"AVAIL");
    readText(key, u"Opr");
    readNumber(key, u"phnProfile");
    readNumber(key, u"fwdProfile");
    readNumber(key, u"fwdinprogress");
    readText(key, u"ShowDate");
    RegCloseKey(key);
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\P2", 0, KEY_READ, &key);
    readText(key, u"Name");
    RegCloseKey(key);
    RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\C4", 0, KEY_READ, &key);
    readText(key, u"Name");
    readText(key, u"NA");
    readText(key, u"NOANS");
    readText(key, u"BUSY");
    RegCloseKey(key);
    RegOpenKeyEx(HKEY_CURRENT_USER, kMainKey, 0, KEY_READ, &key);
    readNumber(key, u"appchg");
    RegCloseKey(key);
}

struct QueryFigures {
    double unchangedUs = 0;
    double changedUs = 0;
    double directReadsUs = 0;
    bool ok = false;
};
QueryFigures figures;

int queryDriver(HINSTANCE instance, LPCWSTR) {
    HMODULE library = LoadLibrary(u"\\Windows\\palktoday.dll");
    auto initialize =
        reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(GetProcAddress(library, MAKEINTRESOURCE(240)));
    if (!initialize) {
        return 1;
    }
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"BenchParent";
    RegisterClass(&windowClass);
    HWND parent = CreateWindowEx(0, u"BenchParent", u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr,
                                 nullptr, instance, nullptr);
    TODAYLISTITEM record = {};
    record.hinstDLL = library;
    record.fEnabled = TRUE;
    HWND item = initialize(&record, parent);
    auto query = [&] {
        return SendMessage(item, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0);
    };

    writeValueSet(0);
    query();
    query();
    std::vector<double> unchanged;
    std::vector<double> changed;
    std::vector<double> direct;
    for (int round = 0; round < kRounds; ++round) {
        // Every eighth query measures the battery and memory itself; those are left out of the
        // unchanged figure, as they differ from the registry's levels by design.
        unchanged.push_back(timeMicroseconds(query));
        direct.push_back(timeMicroseconds(directReads));
    }
    std::sort(unchanged.begin(), unchanged.end());
    unchanged.resize(unchanged.size() * 7 / 8);
    for (int round = 0; round < kRounds / 4; ++round) {
        writeValueSet(round % 2 == 0 ? 1 : 0);
        changed.push_back(timeMicroseconds([&] {
            if (query()) {
                InvalidateRect(item, nullptr, TRUE);
                UpdateWindow(item);
            }
        }));
    }
    figures.unchangedUs = medianMicroseconds(unchanged);
    figures.changedUs = medianMicroseconds(changed);
    figures.directReadsUs = medianMicroseconds(direct);
    figures.ok = true;
    DestroyWindow(parent);
    FreeLibrary(library);
    return 0;
}

} // namespace

int main() {
    {
        testing_support::BootedMachine machine;
        machine->registerBuiltin(u"\\Windows\\querydriver.exe", queryDriver);
        auto pid = machine->launch(u"\\Windows\\querydriver.exe", u"");
        if (!pid.ok()) {
            std::fprintf(stderr, "cannot start the query driver: %s\n", pid.error().c_str());
            return 1;
        }
        machine->runUntilIdle();
        if (!figures.ok) {
            std::fprintf(stderr, "the Today item could not be loaded\n");
            return 1;
        }
        std::printf("refresh query, nothing changed           %8.1f us (median of %d)\n", figures.unchangedUs,
                    kRounds * 7 / 8);
        std::printf("refresh query, every value changed + paint %6.1f us (median of %d)\n", figures.changedUs,
                    kRounds / 4);
        std::printf("the same registry reads done directly    %8.1f us (median of %d)\n",
                    figures.directReadsUs, kRounds);
        std::printf("query / its registry reads                %7.2f\n",
                    figures.unchangedUs / figures.directReadsUs);
    }

    testing_support::BootedMachine machine;
    platform::Status shell = device::startShell(*machine);
    auto pid = machine->launch(u"\\Windows\\norvplus.exe", u"");
    if (!shell.ok() || !pid.ok()) {
        std::fprintf(stderr, "cannot start the shell and the resident program\n");
        return 1;
    }
    platform::RegistryStoreCounters before;
    machine->execute([&] { before = platform::registryStoreCounters(); });
    std::uint64_t processBytesBefore = bench::bytesWrittenByProcess();
    constexpr std::uint64_t kDayMs = 24ull * 60 * 60 * 1000;
    constexpr std::uint64_t kHourMs = 60 * 60 * 1000;
    // The event log keeps only its latest lines, so the repaint lines are counted hour by hour.
    double hostSeconds = 0;
    std::size_t repaints = 0;
    for (std::uint64_t ranMs = 0; ranMs < kDayMs; ranMs += kHourMs) {
        std::size_t eventsBefore = machine->events().added();
        hostSeconds += timeMicroseconds([&] { machine->runFor(kHourMs); }) / 1e6;
        for (const platform::EventLog::Entry& entry : machine->events().entriesSince(eventsBefore)) {
            repaints += entry.text.rfind("today repaint", 0) == 0 ? 1 : 0;
        }
    }
    std::printf("one virtual day, Today screen + item + resident program:\n");
    std::printf("  host time                               %8.3f s\n", hostSeconds);
    std::printf("  refresh queries                         %8llu (one per 2 s)\n",
                static_cast<unsigned long long>(kDayMs / 2000));
    std::printf("  repaints asked for                      %8zu\n", repaints);
    platform::RegistryStoreCounters after;
    machine->execute([&] { after = platform::registryStoreCounters(); });
    std::printf("  journal bytes                           %8llu\n",
                static_cast<unsigned long long>(after.bytesWritten - before.bytesWritten));
    std::printf("  bytes written (every write() of the process) %llu\n",
                static_cast<unsigned long long>(bench::bytesWrittenByProcess() - processBytesBefore));
    testing_support::TemporaryFolder floorFolder;
    const bench::FloorResult floor =
        bench::runRegistryFloor(floorFolder.path(), kDayMs / 2000, bench::FloorWork::WithTodayItem);
    std::printf("  floor host time                         %8.3f s (status cycles and refresh reads straight "
                "on SQLite)\n",
                floor.hostSeconds);
    std::printf("  day / floor                             %8.2f\n", hostSeconds / floor.hostSeconds);
    HWND today = machine->findWindow(u"DesktopExplorerWindow", std::nullopt);
    std::vector<double> repaintsUs;
    for (int round = 0; today && round < kRounds / 4; ++round) {
        repaintsUs.push_back(timeMicroseconds([&] {
            (void)machine->send(today, WM_SETTINGCHANGE, 0, 0);
            machine->runUntilIdle();
        }));
    }
    std::printf("Today screen repainted whole (settings change) %4.1f us (median of %zu)\n",
                medianMicroseconds(repaintsUs), repaintsUs.size());
    return 0;
}
