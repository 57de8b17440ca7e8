// Threads, processes, modules, time and local memory.
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"

using namespace platform;
using namespace platform::kernel;

namespace {

// Pseudo handles that always name the caller's own thread or process.
HANDLE const kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
// Pseudo handles have no entry in the handle table, so threadFromHandle and processFromHandle must
// test for them before any table lookup.
HANDLE const kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

// Turns a handle into a shared reference. The scheduler gives the running thread only as a raw
// pointer, so the pseudo handle is resolved by searching the process's weak thread list for that
// same object. Gives null outside a simulated thread.
std::shared_ptr<SimThread> threadFromHandle(HANDLE handle) {
    if (handle == kCurrentThreadPseudo) {
        SimThread* self = Scheduler::current();
        if (!self) {
            return nullptr;
        }
        for (auto& weak : self->process().threads) {
            if (auto thread = weak.lock(); thread.get() == self) {
                return thread;
            }
        }
        return nullptr;
    }
    return lookupHandleAs<SimThread>(handle);
}

// The pseudo handle goes through the process id because currentProcess gives a raw pointer, while
// callers need shared ownership.
std::shared_ptr<Process> processFromHandle(HANDLE handle) {
    if (handle == kCurrentProcessPseudo) {
        Process* self = currentProcess();
        return self ? runningKernel().processById(self->pid()) : nullptr;
    }
    return lookupHandleAs<Process>(handle);
}

void toSystemTime(std::int64_t unixMs, SYSTEMTIME* out) {
    using namespace std::chrono;
    sys_time<milliseconds> point{milliseconds{unixMs}};
    // Rounding down, not toward zero, keeps the time of day non-negative before 1970. For unixMs =
    // -1 the day is 1969-12-31 and the remainder is 23:59:59.999.
    auto day = floor<days>(point);
    year_month_day date{day};
    hh_mm_ss<milliseconds> time{point - day};
    out->wYear = static_cast<WORD>(static_cast<int>(date.year()));
    out->wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    out->wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    // c_encoding counts from Sunday = 0 to Saturday = 6, so 1970-01-01 gives 4 for Thursday.
    out->wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
    out->wHour = static_cast<WORD>(time.hours().count());
    out->wMinute = static_cast<WORD>(time.minutes().count());
    out->wSecond = static_cast<WORD>(time.seconds().count());
    out->wMilliseconds = static_cast<WORD>(time.subseconds().count());
}

} // namespace

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Compare two
// readings by unsigned subtraction, not by order.
DWORD GetTickCount() {
    Kernel* k = currentKernel();
    return k ? static_cast<DWORD>(k->scheduler().nowMs()) : 0;
}

// Without a running kernel the caller's structure stays untouched.
void GetLocalTime(LPSYSTEMTIME time) {
    if (time && currentKernel()) {
        toSystemTime(runningKernel().deviceUnixMs(), time);
    }
}

// Both calls read the same device clock, so no zone offset ever shows between them.
void GetSystemTime(LPSYSTEMTIME time) {
    GetLocalTime(time);
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    LPDWORD threadId) {
    Process* process = currentProcess();
    if (!start || !process) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto owner = runningKernel().processById(process->pid());
    // Start routine and parameter are captured by value because the new thread can run after this
    // call has returned.
    auto thread = runningKernel().createThread(owner, [start, parameter] { return start(parameter); });
    if (threadId) {
        *threadId = thread->id();
    }
    return insertHandle(thread);
}

// Leaves the thread by exception, so the stack unwinds and destructors run on the way. A catch-all
// handler in between would intercept it. Outside a simulated thread the call simply returns.
void ExitThread(DWORD exitCode) {
    if (Scheduler::current()) {
        throw ThreadExit{exitCode};
    }
}

// A finished thread whose own exit code equals STILL_ACTIVE can't be told apart from one still
// running; wait on the handle to know for certain.
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = threadFromHandle(handle);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = thread->state() == SimThread::State::Finished ? thread->exitCode() : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    SimThread* self = Scheduler::current();
    return self ? self->id() : 0;
}

DWORD GetCurrentProcessId() {
    return currentProcessId();
}

HANDLE GetCurrentThread() {
    return kCurrentThreadPseudo;
}

HANDLE GetCurrentProcess() {
    return kCurrentProcessPseudo;
}

BOOL CreateProcess(LPCWSTR applicationName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                   BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFO, LPPROCESS_INFORMATION information) {
    if (!applicationName || !*applicationName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The result holds either an error code or the new process, so the error must be ruled out
    // before the process is taken out.
    auto created = runningKernel().createProcess(view(applicationName), view(commandLine));
    if (auto* error = std::get_if<DWORD>(&created)) {
        SetLastError(*error);
        return FALSE;
    }
    auto& process = std::get<std::shared_ptr<Process>>(created);
    if (information) {
        information->dwProcessId = process->pid();
        information->dwThreadId = process->mainThreadId;
        // Process and thread get separate handles, and the caller has to close each. When no
        // information structure is passed, no handle is made at all.
        information->hProcess = insertHandle(process);
        std::shared_ptr<SimThread> mainThread;
        for (auto& weak : process->threads) {
            if (auto thread = weak.lock(); thread && thread->id() == process->mainThreadId) {
                mainThread = thread;
            }
        }
        // The thread list holds weak references, so a main thread that is already gone yields a
        // null hThread while the call still succeeds.
        information->hThread = mainThread ? insertHandle(mainThread) : nullptr;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD pid) {
    auto process = runningKernel().processById(pid);
    // An ended process may still be found by its id, but it can't be opened anew. Its exit code is
    // read through a handle obtained earlier.
    if (!process || process->ended()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insertHandle(process);
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    auto process = processFromHandle(handle);
    if (!process || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = process->exitCode().value_or(STILL_ACTIVE);
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
    auto process = processFromHandle(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    runningKernel().terminate(*process, exitCode);
    // A caller that ends its own process must not run on, so after terminate the exception unwinds
    // its thread and TRUE is returned only for other processes. The ids are compared so that a
    // real handle to oneself is treated like the pseudo handle.
    if (Process* self = currentProcess(); self && self->pid() == process->pid()) {
        throw ThreadExit{exitCode};
    }
    return TRUE;
}

void ExitProcess(UINT exitCode) {
    Process* self = currentProcess();
    if (!self) {
        return;
    }
    runningKernel().terminate(*self, exitCode);
    throw ThreadExit{exitCode};
}

HMODULE LoadLibrary(LPCWSTR fileName) {
    Process* process = currentProcess();
    if (!fileName || !*fileName || !process) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto loaded = runningKernel().loadLibrary(*process, view(fileName));
    if (auto* error = std::get_if<DWORD>(&loaded)) {
        // A missing file is reported as a missing module; other errors pass through unchanged.
        SetLastError(*error == ERROR_FILE_NOT_FOUND ? ERROR_MOD_NOT_FOUND : *error);
        return nullptr;
    }
    return std::get<std::shared_ptr<LoadedModule>>(loaded)->handle;
}

BOOL FreeLibrary(HMODULE module) {
    Process* process = currentProcess();
    if (!process || !runningKernel().freeLibrary(*process, module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Finds a procedure by name or by ordinal. Names go straight to dlsym. An ordinal is first looked
// up in a table the module itself exports, which yields either a name for dlsym or the procedure's
// address directly.
FARPROC GetProcAddress(HMODULE handle, LPCWSTR procName) {
    auto module = moduleFromHandle(handle);
    if (!module || !module->library || !procName) {
        SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::string name;
    // An ordinal travels in the pointer value itself, so procName must not be dereferenced on this
    // branch.
    if (IS_INTRESOURCE(procName)) {
        WORD ordinal = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(procName));
        auto* table = static_cast<const ModuleOrdinalExport*>(dlsym(module->library, MODULE_ORDINALS_SYMBOL));
        // An entry with ordinal 0 ends the table, so 0 can't be used as an ordinal. With entries 3
        // and 5, a request for 5 skips the first and takes the second; a request for 7 reaches the
        // end and leaves the name empty.
        for (; table && table->ordinal != 0; ++table) {
            if (table->ordinal != ordinal) {
                continue;
            }
            if (!table->name) {
                if (table->procedure) {
                    return table->procedure;
                }
                break;
            }
            name = table->name;
            break;
        }
    } else {
        name = toUtf8(view(procName));
    }
    // An empty name means that no ordinal matched or that its entry had neither name nor
    // procedure; it ends in ERROR_PROC_NOT_FOUND without asking dlsym.
    void* symbol = name.empty() ? nullptr : dlsym(module->library, name.c_str());
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
    if (!moduleFromHandle(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileName(HMODULE handle, LPWSTR fileName, DWORD size) {
    std::shared_ptr<LoadedModule> module;
    if (!handle) {
        Process* process = currentProcess();
        module = process ? process->program : nullptr;
    } else {
        module = moduleFromHandle(handle);
        // A process handle names the program file that process runs.
        if (!module) {
            if (auto process = processFromHandle(handle)) {
                module = process->program;
            }
        }
    }
    // A size of 0 has to be refused here, because size - 1 below would wrap to a huge value.
    if (!module || !fileName || size == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string& path = module->devicePath;
    // One character is reserved for the terminator. A path of 20 characters with size 10 copies 9,
    // writes the terminator at index 9, sets ERROR_INSUFFICIENT_BUFFER and returns 9. The result
    // never counts the terminator.
    DWORD copied = static_cast<DWORD>(std::min<std::size_t>(path.size(), size - 1));
    std::memcpy(fileName, path.data(), copied * sizeof(WCHAR));
    fileName[copied] = 0;
    if (copied < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    return copied;
}

HMODULE GetModuleHandle(LPCWSTR moduleName) {
    Process* process = currentProcess();
    if (!process) {
        return nullptr;
    }
    if (!moduleName) {
        return process->program ? process->program->handle : nullptr;
    }
    // Both sides are case-folded, then the wanted text must equal either the full device path or
    // the file name, extension included.
    std::u16string wanted = foldCase(view(moduleName));
    for (auto& library : process->libraries) {
        std::u16string path = foldCase(library->devicePath);
        // Without a backslash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole
        // path serves as the name.
        std::u16string name = path.substr(path.find_last_of(u'\\') + 1);
        if (path == wanted || name == wanted) {
            return library->handle;
        }
    }
    return nullptr;
}

// A request for 0 bytes allocates 1, so a null result always means failure. The contents are
// undefined unless LMEM_ZEROINIT is set.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes) {
    void* memory =
        (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return memory;
}

// Accepts null, which free ignores. The null result signals success.
HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}
