// Handles of one kind given where another kind is expected: every call fails exactly as it does
// for a closed handle of its own kind, whatever the value of the handle happens to be.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/test_program.h"

namespace {

/// The objects whose handles share one table; a call is only fed handles of the other tables.
enum class Family { RegistryKey, Window, KernelObject, GdiObject, Menu, Module };

// The handle is held as a plain integer so that keys, windows, menus and the rest fit in one list.
// The kind is the text a mismatch report prints, and the main loop also compares it to find the
// process handle, so renaming "process" would drop that exception.
struct Named {
    std::string kind;
    Family family;
    std::uintptr_t handle;
};

/// A call of the API reduced to what it answered: its result and the error it left.
using Probe = std::function<std::pair<std::intptr_t, DWORD>(std::uintptr_t)>;

// The probe runs first with the stale handle, which sets the expected answer, and then with each
// live handle of another family. The family decides which handles are skipped, because a handle
// from the call's own table could be valid for it.
struct Call {
    std::string name;
    Family family;
    std::uintptr_t stale; // a closed handle of the call's own kind
    Probe probe;
};

// The cast checks nothing, so the API receives the number exactly as it is, under a type it was
// not made for. That is what lets one probe take handles of all kinds.
template <typename Handle> Handle as(std::uintptr_t raw) {
    return reinterpret_cast<Handle>(raw);
}

// Besides filling the tables, this turns the handle that SelectObject returns into an integer,
// since answer cannot static_cast a pointer to its result type.
template <typename Handle> std::uintptr_t raw(Handle handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

/// Runs a call with the error cleared first.
template <typename F> std::pair<std::intptr_t, DWORD> answer(F&& call) {
    // Without this, an error left by an earlier call would be taken for this one's. A call that
    // reports no error reads back as 0.
    SetLastError(0);
    // The result is stored before the error is read, so GetLastError runs after the call has
    // finished. Different return types end up in one integer type, converted the same way for the
    // stale and the foreign handle, so the two answers can be compared.
    auto result = static_cast<std::intptr_t>(call());
    return {result, GetLastError()};
}

// The class needs a procedure before windows can be made from it; the default handling is enough,
// as the test looks at handles and not at messages.
LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The program records its findings here and the test body reads them after the machine has gone
// idle. Being global, the list outlives the program, so the test empties it before each start.
std::vector<std::string> g_mismatches;

// The exit code is 0 whatever is found; mismatches travel through g_mismatches alone. The steps
// depend on their order: live handles first, then closed ones, then the probes, then a look at the
// live objects, and their release last.
int feedEveryKindToEveryCall(LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = plainProcedure;
    windowClass.lpszClassName = u"Kinds";
    RegisterClass(&windowClass);
    auto makeWindow = [] {
        return CreateWindowEx(0, u"Kinds", u"kinds", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                              nullptr);
    };
    // The key stays null if it cannot be created, and the null check over the live handles then
    // reports it.
    auto makeKey = [](LPCWSTR name) {
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, name, 0, nullptr, 0, 0, nullptr, &key, nullptr);
        return key;
    };

    // One live handle of every kind, each the first or nearly the first of its table.
    HWND window = makeWindow();
    HKEY key = makeKey(u"Software\\Kinds");
    // Manual reset and not signalled: a SetEvent that reached this event through a foreign handle
    // would leave it signalled, and the zero-length wait after the loop would no longer time out.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    // The thread ends at once, but its handle remains a valid kernel object until it is closed, so
    // it can still be fed to the calls.
    HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
    PROCESS_INFORMATION started{};
    // This yields two handles, the process and its main thread. The process handle is fed to the
    // calls; both have to be closed at the end.
    CreateProcess(u"\\Windows\\idle.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                  &started);
    HANDLE file = CreateFile(u"\\kinds.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    WIN32_FIND_DATA found{};
    HANDLE find = FindFirstFile(u"\\*", &found);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    // The device context has two roles: it is a handle to feed to other calls, and it is the valid
    // target that the SelectObject and DrawIcon probes use, so it must live until the loop is
    // over.
    HDC dc = CreateCompatibleDC(nullptr);
    HIMAGELIST images = ImageList_Create(4, 4, ILC_COLOR, 1, 1);
    HBITMAP picture = CreateBitmap(4, 4, 1, 32, nullptr);
    // The list starts empty, so the picture has to be added before an icon can be taken from index
    // 0.
    ImageList_Add(images, picture, nullptr);
    HICON icon = ImageList_GetIcon(images, 0, 0);
    HMENU menu = CreateMenu();
    HMODULE module = GetModuleHandle(nullptr);
    std::vector<Named> handles = {
        {"key", Family::RegistryKey, raw(key)},
        {"window", Family::Window, raw(window)},
        {"event", Family::KernelObject, raw(event)},
        {"mutex", Family::KernelObject, raw(mutex)},
        {"thread", Family::KernelObject, raw(thread)},
        {"process", Family::KernelObject, raw(started.hProcess)},
        {"file", Family::KernelObject, raw(file)},
        {"find", Family::KernelObject, raw(find)},
        {"brush", Family::GdiObject, raw(brush)},
        {"bitmap", Family::GdiObject, raw(picture)},
        {"dc", Family::GdiObject, raw(dc)},
        {"icon", Family::GdiObject, raw(icon)},
        {"image list", Family::GdiObject, raw(images)},
        {"menu", Family::Menu, raw(menu)},
        {"module", Family::Module, raw(module)},
    };
    // A null handle would not test what its row claims, so a failed creation is recorded as a
    // mismatch by name. The run still goes on with the other rows.
    for (const Named& named : handles) {
        if (named.handle == 0) {
            g_mismatches.push_back("no " + named.kind + " was made");
        }
    }

    // Closed handles of each kind, for what a call answers to a handle it cannot use.
    HWND closedWindow = makeWindow();
    // This function makes no further object of a kind once it has closed one for the stale value,
    // so its own later creations cannot bring that handle back to life. Keep new live objects
    // above this block.
    DestroyWindow(closedWindow);
    HKEY closedKey = makeKey(u"Software\\Kinds\\Closed");
    RegCloseKey(closedKey);
    HANDLE closedEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(closedEvent);
    // One closed brush is the stale handle for all the GdiObject calls, including those that
    // expect a device context, an image list or an icon.
    HBRUSH closedBrush = CreateSolidBrush(RGB(4, 5, 6));
    DeleteObject(closedBrush);
    HMENU closedMenu = CreateMenu();
    DestroyMenu(closedMenu);
    // A module handle is never closed while its program runs: one that was never given out.
    const std::uintptr_t unknownModule = 0x7ff00000;

    // The probes capture these buffers by reference, so they are declared before the table and
    // outlive it. What the calls put in them is not compared.
    WCHAR text[32];
    BYTE data[8];
    // Apart from the handle, a probe passes the same arguments on each run, so a different answer
    // can come only from the handle. A new call needs a stale handle of its own family and
    // arguments that do not vary between runs.
    std::vector<Call> calls = {
        {"RegQueryValueEx", Family::RegistryKey, raw(closedKey),
         [&](std::uintptr_t h) {
             return answer([&] {
                 // The call writes a length back into size, so it is set afresh for each run;
                 // otherwise one handle's answer could affect the next.
                 DWORD size = sizeof data;
                 return RegQueryValueEx(as<HKEY>(h), u"value", nullptr, nullptr, data, &size);
             });
         }},
        {"RegSetValueEx", Family::RegistryKey, raw(closedKey),
         [&](std::uintptr_t h) {
             // If a foreign handle were taken for the open key, this would leave a value behind,
             // which the query after the loop looks for.
             return answer([&] { return RegSetValueEx(as<HKEY>(h), u"value", 0, REG_BINARY, data, 1); });
         }},
        {"IsWindow", Family::Window, raw(closedWindow),
         [](std::uintptr_t h) { return answer([&] { return IsWindow(as<HWND>(h)); }); }},
        {"GetWindowText", Family::Window, raw(closedWindow),
         [&](std::uintptr_t h) { return answer([&] { return GetWindowText(as<HWND>(h), text, 32); }); }},
        {"ShowWindow", Family::Window, raw(closedWindow),
         [](std::uintptr_t h) { return answer([&] { return ShowWindow(as<HWND>(h), SW_SHOW); }); }},
        {"WaitForSingleObject", Family::KernelObject, raw(closedEvent),
         [](std::uintptr_t h) { return answer([&] { return WaitForSingleObject(as<HANDLE>(h), 0); }); }},
        {"SetEvent", Family::KernelObject, raw(closedEvent),
         [](std::uintptr_t h) { return answer([&] { return SetEvent(as<HANDLE>(h)); }); }},
        {"GetObject", Family::GdiObject, raw(closedBrush),
         [](std::uintptr_t h) { return answer([&] { return GetObject(as<HGDIOBJ>(h), 0, nullptr); }); }},
        {"SelectObject", Family::GdiObject, raw(closedBrush),
         [&](std::uintptr_t h) { return answer([&] { return raw(SelectObject(dc, as<HGDIOBJ>(h))); }); }},
        {"SetPixel", Family::GdiObject, raw(closedBrush),
         [](std::uintptr_t h) { return answer([&] { return SetPixel(as<HDC>(h), 0, 0, 0); }); }},
        {"ImageList_GetImageCount", Family::GdiObject, raw(closedBrush),
         [](std::uintptr_t h) { return answer([&] { return ImageList_GetImageCount(as<HIMAGELIST>(h)); }); }},
        {"DrawIcon", Family::GdiObject, raw(closedBrush),
         [&](std::uintptr_t h) { return answer([&] { return DrawIcon(dc, 0, 0, as<HICON>(h)); }); }},
        {"GetMenuItemCount", Family::Menu, raw(closedMenu),
         [](std::uintptr_t h) { return answer([&] { return GetMenuItemCount(as<HMENU>(h)); }); }},
        {"GetModuleFileName", Family::Module, unknownModule,
         [&](std::uintptr_t h) {
             // A null module means the calling program itself to this function and would succeed,
             // so the stale value in this row is a nonzero number.
             return answer([&] { return GetModuleFileName(as<HMODULE>(h), text, 32); });
         }},
    };

    for (const Call& call : calls) {
        // The reference answer is measured rather than written down, so the test holds no table of
        // expected errors for each call.
        std::pair<std::intptr_t, DWORD> refused = call.probe(call.stale);
        for (const Named& named : handles) {
            // A process handle names that process's program file, as the platform documents.
            if (named.family == call.family ||
                (call.name == "GetModuleFileName" && named.kind == "process")) {
                continue;
            }
            // With 15 live handles, a GdiObject call gets the 10 outside its family, a
            // KernelObject call gets 9, and GetModuleFileName gets 13, as the process is left out
            // too.
            std::pair<std::intptr_t, DWORD> got = call.probe(named.handle);
            if (got != refused) {
                // A mismatch is noted and the loop goes on, so one run lists all the wrong pairs
                // instead of stopping at the first.
                g_mismatches.push_back(call.name + " given the " + named.kind + " gave " +
                                       std::to_string(got.first) + " (error " + std::to_string(got.second) +
                                       ") instead of " + std::to_string(refused.first) + " (error " +
                                       std::to_string(refused.second) + ")");
            }
        }
    }
    // The objects were left untouched by the calls of other kinds.
    if (!IsWindow(window) || GetMenuItemCount(menu) != 0 || WaitForSingleObject(event, 0) != WAIT_TIMEOUT) {
        g_mismatches.push_back("a call of another kind changed an object");
    }
    DWORD size = sizeof data;
    // Nothing in this program sets the value through the real key, so it must be missing. Registry
    // calls return their error code directly, which is why GetLastError is not asked here.
    if (RegQueryValueEx(key, u"value", nullptr, nullptr, data, &size) != ERROR_FILE_NOT_FOUND) {
        g_mismatches.push_back("a call of another kind wrote into the key");
    }
    RegCloseKey(key);
    // A search handle is released with FindClose, so it is not in the CloseHandle list below.
    FindClose(find);
    for (HANDLE handle : {event, mutex, thread, file, started.hProcess, started.hThread}) {
        CloseHandle(handle);
    }
    DestroyIcon(icon);
    ImageList_Destroy(images);
    DeleteObject(picture);
    DeleteObject(brush);
    DeleteDC(dc);
    DestroyMenu(menu);
    DestroyWindow(window);
    return 0;
}

class HandleKindTest : public testing_support::TestProgramFixture {};

TEST_F(HandleKindTest, EveryCallRefusesHandlesOfOtherKindsAsItRefusesClosedOnes) {
    g_mismatches.clear();
    // The program starts this path by name, so it has to be registered before the program runs. It
    // ends immediately, which lets the machine become idle.
    machine->registerBuiltin(u"\\Windows\\idle.exe", [](HINSTANCE, LPCWSTR) { return 0; });
    auto pid = start(feedEveryKindToEveryCall);
    ASSERT_TRUE(pid.ok()) << (pid.ok() ? "" : pid.error());
    machine->runUntilIdle();
    // The two are the test program and the idle program it started. Without this check, an empty
    // mismatch list could also mean that the program never got to its end.
    ASSERT_EQ(machine->endedProcesses().size(), 2u);
    // Comparing whole vectors makes a failure print each recorded mismatch.
    EXPECT_EQ(g_mismatches, std::vector<std::string>{});
}

} // namespace
