// Kernel: threads, synchronisation, time, processes and modules.
//
// Every thread of the device runs on one simulated CPU. A thread gives the CPU up only inside a
// blocking call (Sleep, the waits, GetMessage with an empty queue, a cross-thread SendMessage) or
// when it ends, so the device runs deterministically. The clock is virtual unless the handset runs
// in real time.
#pragma once

#include "platform/errors.h"
#include "platform/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 0x00000103u

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

struct CRITICAL_SECTION {
    // Names the kernel's record of the section (owner and recursion count).
    std::uintptr_t handle;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct STARTUPINFO {
    DWORD cb;
};
using LPSTARTUPINFO = STARTUPINFO*;

using FARPROC = void (*)();

/// Last error of the calling thread.
PLATFORM_API DWORD GetLastError();
PLATFORM_API void SetLastError(DWORD error);

/// Milliseconds since the device booted, wrapping at 2^32.
PLATFORM_API DWORD GetTickCount();
/// The device's wall clock. Both forms give the same time: the device runs in UTC.
PLATFORM_API void GetLocalTime(LPSYSTEMTIME time);
PLATFORM_API void GetSystemTime(LPSYSTEMTIME time);

/// Blocks the calling thread for ms milliseconds of device time; Sleep(0) yields the CPU.
PLATFORM_API void Sleep(DWORD ms);

/// Creates a thread of the calling process. The thread becomes runnable at once but only runs when
/// the caller gives the CPU up.
PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize,
                                 LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                 LPDWORD threadId);
PLATFORM_API void ExitThread(DWORD exitCode);
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
PLATFORM_API DWORD GetCurrentThreadId();
PLATFORM_API DWORD GetCurrentProcessId();
PLATFORM_API HANDLE GetCurrentThread();
PLATFORM_API HANDLE GetCurrentProcess();

PLATFORM_API HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                LPCWSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);

/// Creates or opens a named mutex. Opening an existing one succeeds and sets ERROR_ALREADY_EXISTS.
PLATFORM_API HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);

/// Waits on a thread, process, event or mutex handle; WAIT_FAILED with ERROR_INVALID_HANDLE for a
/// closed or forged handle.
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs);

PLATFORM_API BOOL CloseHandle(HANDLE handle);

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION section);

/// Starts a program by device path or bare name (looked up in \Windows, ".exe" added when the name
/// has no extension). The caller never waits for it.
PLATFORM_API BOOL CreateProcess(LPCWSTR applicationName, LPCWSTR commandLine,
                                LPSECURITY_ATTRIBUTES processAttributes,
                                LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                                DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                                LPSTARTUPINFO startupInfo, LPPROCESS_INFORMATION processInformation);
/// A handle to a running process by its id (close it with CloseHandle); null when no such process
/// runs. GetModuleFileName given this handle names the process's program file.
PLATFORM_API HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
PLATFORM_API BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
PLATFORM_API BOOL TerminateProcess(HANDLE process, UINT exitCode);
PLATFORM_API void ExitProcess(UINT exitCode);

/// Reasons a library's DllMain is called with.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

PLATFORM_API HMODULE LoadLibrary(LPCWSTR fileName);
PLATFORM_API BOOL FreeLibrary(HMODULE module);
/// Looks an export up by name, or by ordinal when procName is MAKEINTRESOURCE(ordinal).
PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCWSTR procName);
/// The device path of a module; module 0 is the calling process's program.
PLATFORM_API DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size);
PLATFORM_API HMODULE GetModuleHandle(LPCWSTR moduleName);

/// Ordinal exports of a library module: the module defines one table with this name, ending with a
/// zero ordinal. A row names a named export, or, with no name, gives the procedure itself: such an
/// export is reached by its ordinal only.
struct ModuleOrdinalExport {
    WORD ordinal;
    const char* name;
    FARPROC procedure = nullptr;
};
#define MODULE_ORDINALS_SYMBOL "ModuleOrdinalExports"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
/// A library's optional entry point, exported as "DllMain": called with DLL_PROCESS_ATTACH on the
/// loading thread when a process first loads the library (a zero result fails the load), and with
/// DLL_PROCESS_DETACH when the process frees its last reference or the machine shuts down. At
/// shutdown no thread runs: the detach then may only free the library's own memory.
using DllEntryProc = BOOL (*)(HINSTANCE instance, DWORD reason, LPVOID reserved);
#define MODULE_DLLMAIN_SYMBOL "DllMain"
/// The device sends libraries no thread notifications; the call only reports success.
PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);

// Heap memory of the calling process.
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
PLATFORM_API HLOCAL LocalAlloc(UINT flags, std::size_t bytes);
PLATFORM_API HLOCAL LocalFree(HLOCAL memory);
