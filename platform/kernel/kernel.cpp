/*
 * Runs the simulated machine's programs: it finds and loads their modules, starts processes and
 * threads on the scheduler, and winds them up when they end. createProcess() resolves a name, then
 * takes either a registered builtin or a file mapped by loadModuleFile(), and gives its entry
 * point to a first thread. When that thread finishes, or terminate() is called, the process gets
 * its exit code, its other threads are asked to stop and its handles are closed. Modules stay in
 * m_allModules until the destructor, so code and resources remain mapped after their process has
 * ended.
 */
#include "kernel/kernel.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cassert>
#include <fstream>
#include <iterator>

#include "kernel/elf_check.h"
#include "kernel/sync_objects.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace platform::kernel {

namespace {

using WinMainEntry = int (*)(HINSTANCE, HINSTANCE, LPWSTR, int);

// Looks only past the last backslash, so the dot in "\v1.0\tool" does not count.
bool hasExtension(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u'\\');
    std::u16string_view last = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    return last.find(u'.') != std::u16string_view::npos;
}

/// A module's name as a device path: '/' reads as '\', and a bare name is one of \Windows.
std::u16string moduleDevicePath(std::u16string_view name) {
    std::u16string path(name);
    for (char16_t& c : path) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    if (path.find(u'\\') == std::u16string::npos) {
        path = u"\\Windows\\" + path;
    }
    return path;
}

/// dlopen gives one copy per file, so each process loads a copy of its own: an anonymous in-memory
/// file, which leaves nothing behind on the host however the handset ends. The host's loader knows
/// a loaded library by its path, so the descriptor (and with it the path) stays taken until the
/// library is closed.
void* loadFromMemory(const std::vector<std::uint8_t>& bytes, const std::string& name, int& descriptor) {
    // On success the caller owns the descriptor. On failure it is left at -1, with nothing open.
    descriptor = memfd_create(name.c_str(), MFD_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    std::size_t written = 0;
    // A write may take only part of the bytes, so it is repeated until all are in. If it stops
    // early, written falls short of the size and dlopen is not tried.
    while (written < bytes.size()) {
        ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    // RTLD_NOW makes an unresolved symbol fail the load here rather than at its first call.
    // RTLD_LOCAL keeps one module's symbols from satisfying another's.
    void* library = written == bytes.size() ? dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library) {
        ::close(descriptor);
        descriptor = -1;
    }
    return library;
}

// Tells a library that its process lets go of it, once.
void detachLibrary(LoadedModule& module) {
    if (!module.attached || !module.library) {
        return;
    }
    // Cleared before the call, so that a library whose entry leads back here is not told twice.
    module.attached = false;
    if (auto entry = reinterpret_cast<DllEntryProc>(dlsym(module.library, MODULE_DLLMAIN_SYMBOL))) {
        entry(module.handle, DLL_PROCESS_DETACH, nullptr);
    }
}

} // namespace

Kernel* currentKernel() {
    return currentContext().current<Kernel>();
}

void setCurrentKernel(Kernel* kernel) {
    currentContext().setCurrent(kernel);
}

Kernel& runningKernel() {
    return requireCurrent<Kernel>("the kernel");
}

Kernel::Kernel(const MachineConfig& config, EventLog& events, MachineContext& context)
    : m_config(config), m_events(events),
      m_scheduler(std::make_unique<Scheduler>(
          config.clock, [this](SimThread& t) { onThreadFinished(t); }, context)),
      m_unixOffsetMs(config.startUnixMs) {}

// The order is what keeps this teardown sound. The scheduler is shut down first, while processes
// and modules still exist for its threads. Libraries are then told to detach while all of them are
// still mapped, since one may call into another, and only after that are they closed.
Kernel::~Kernel() {
    m_scheduler->shutdown();
    m_attachments.clear();
    m_processes.clear();
    for (auto& module : m_allModules) {
        detachLibrary(*module);
    }
    for (auto& module : m_allModules) {
        if (module->library) {
            dlclose(module->library);
            module->library = nullptr;
        }
        // Closed after the library, whose path names this descriptor. If the number were reused
        // earlier, the loader could take a new file for one already loaded.
        if (module->memoryFile >= 0) {
            ::close(module->memoryFile);
            module->memoryFile = -1;
        }
    }
}

std::int64_t Kernel::deviceUnixMs() const {
    return m_unixOffsetMs + static_cast<std::int64_t>(m_scheduler->nowMs());
}

// Moves only the offset; the scheduler's clock, which timeouts and log times may rest on, is left
// alone. Setting 5000 when nowMs() is 2000 stores 3000, so 500 ms later the device reads 5500.
void Kernel::setDeviceUnixMs(std::int64_t unixMs) {
    m_unixOffsetMs = unixMs - static_cast<std::int64_t>(m_scheduler->nowMs());
}

// The path is folded but not completed, so it must be given in the full form that devicePathFor()
// produces, or lookups will miss it. Only a view of the resources is kept: their bytes must
// outlive the kernel. Registering a path again replaces its entry.
void Kernel::registerBuiltin(const std::u16string& devicePath, BuiltinEntry entry,
                             std::span<const std::uint8_t> resources) {
    m_builtins[foldCase(devicePath)] = Builtin{entry, resources};
}

std::span<const std::uint8_t> Kernel::builtinResources(std::u16string_view devicePath) const {
    auto it = m_builtins.find(foldCase(devicePathFor(devicePath)));
    return it == m_builtins.end() ? std::span<const std::uint8_t>{} : it->second.resources;
}

// Completes a program's name: "calc" becomes "\Windows\calc.exe" and "My/app" becomes
// "\My\app.exe". The result of moduleDevicePath() is not empty, since a name without a backslash
// gets the \Windows prefix, so front() is valid.
std::u16string Kernel::devicePathFor(std::u16string_view pathOrName) const {
    std::u16string path = moduleDevicePath(pathOrName);
    if (path.front() != u'\\') {
        path = u"\\" + path;
    }
    if (!hasExtension(path)) {
        path += u".exe";
    }
    return path;
}

// Finds the file through the hook, reads it whole, checks it and maps a private copy for this
// process. Nothing is recorded until the library is mapped, so an error leaves no module behind.
// No entry point is called here; that is up to the caller.
std::variant<std::shared_ptr<LoadedModule>, DWORD> Kernel::loadModuleFile(DWORD pid,
                                                                          const std::u16string& devicePath) {
    std::optional<ModuleFile> file;
    if (m_hooks.findModuleFile) {
        file = m_hooks.findModuleFile(devicePath);
    }
    if (!file) {
        return static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
    }
    std::ifstream stream(file->hostPath, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                    std::istreambuf_iterator<char>());
    // A file that was found but could not be opened leaves the stream failed.
    if (!stream.eof() && stream.fail()) {
        return static_cast<DWORD>(ERROR_ACCESS_DENIED);
    }
    // Must come before the mapping, because a damaged file may only fail once its pages are
    // touched.
    if (auto problem = moduleFileProblem(bytes)) {
        m_events.add("module damaged " + toUtf8(file->devicePath) + ": " + *problem);
        return static_cast<DWORD>(ERROR_BAD_EXE_FORMAT);
    }
    int descriptor = -1;
    void* library = loadFromMemory(bytes, toUtf8(file->devicePath), descriptor);
    if (!library) {
        return static_cast<DWORD>(ERROR_BAD_EXE_FORMAT);
    }
    auto module = std::make_shared<LoadedModule>();
    module->pid = pid;
    module->devicePath = file->devicePath;
    module->library = library;
    module->memoryFile = descriptor;
    // Resources are two optional symbols of the module. Unless both are there the span stays
    // empty; otherwise it points into the mapped library and holds until dlclose.
    auto* data = static_cast<const std::uint8_t*>(dlsym(library, "ModuleResources"));
    auto* size = static_cast<const unsigned long*>(dlsym(library, "ModuleResourcesSize"));
    if (data && size) {
        module->resources = std::span<const std::uint8_t>(data, *size);
    }
    module->handle = reinterpret_cast<HMODULE>(m_moduleHandles.insert(module));
    // This list owns the module. The handle table holds only a weak reference, so without this
    // entry the handle would go dead once the process let go.
    m_allModules.push_back(module);
    return module;
}

// Wraps startProcess() so that each failure past the empty-name test is logged in one place. A
// program marked by setStartFails() is refused as if memory had run out, before a process id is
// used or a file is read.
std::variant<std::shared_ptr<Process>, DWORD> Kernel::createProcess(std::u16string_view pathOrName,
                                                                    std::u16string_view commandLine) {
    if (pathOrName.empty()) {
        return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    }
    std::u16string devicePath = devicePathFor(pathOrName);
    auto created =
        m_failingStarts.contains(foldCase(devicePath))
            ? std::variant<std::shared_ptr<Process>, DWORD>{static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)}
            : startProcess(devicePath, commandLine);
    if (auto* error = std::get_if<DWORD>(&created)) {
        // A program that could not be started is worth seeing as much as one that was.
        m_events.add("start failed " + toUtf8(devicePath) + " " + platform::quoted(toUtf8(commandLine)) +
                     " error " + std::to_string(*error));
    }
    return created;
}

void Kernel::setStartFails(std::u16string_view pathOrName, bool fails) {
    // Completed and folded just as createProcess() does it, so "calc" also covers
    // "\Windows\calc.exe".
    std::u16string key = foldCase(devicePathFor(pathOrName));
    if (fails) {
        m_failingStarts.insert(std::move(key));
    } else {
        m_failingStarts.erase(key);
    }
}

std::variant<std::shared_ptr<Process>, DWORD> Kernel::startProcess(const std::u16string& devicePath,
                                                                   std::u16string_view commandLine) {
    // Taken before loading, because the module records its process id. A failed start therefore
    // uses up a number.
    DWORD pid = m_nextProcessId++;
    std::function<DWORD()> body;
    std::shared_ptr<LoadedModule> program;

    // Builtins come first, so one hides a file at the same path. Its module has a handle and
    // resources but no host library, and so the steps that detach and close libraries pass it by.
    auto builtin = m_builtins.find(foldCase(devicePath));
    if (builtin != m_builtins.end()) {
        program = std::make_shared<LoadedModule>();
        program->pid = pid;
        program->devicePath = devicePath;
        program->resources = builtin->second.resources;
        program->handle = reinterpret_cast<HMODULE>(m_moduleHandles.insert(program));
        m_allModules.push_back(program);
    } else {
        auto loaded = loadModuleFile(pid, devicePath);
        if (auto* error = std::get_if<DWORD>(&loaded)) {
            return *error;
        }
        program = std::get<std::shared_ptr<LoadedModule>>(loaded);
        // Checked before the process is recorded, so a module without WinMain leaves no process
        // behind. The module itself stays in m_allModules until the destructor closes it.
        if (!dlsym(program->library, "WinMain")) {
            return static_cast<DWORD>(ERROR_BAD_EXE_FORMAT);
        }
    }

    auto process = std::make_shared<Process>(pid, program->devicePath, std::u16string(commandLine));
    process->program = program;
    m_processes.push_back(process);

    // The bodies below hold a plain pointer. It stays good because m_processes owns the process,
    // and the destructor clears that list only after shutting down the scheduler.
    Process* raw = process.get();
    if (builtin != m_builtins.end()) {
        BuiltinEntry entry = builtin->second.entry;
        body = [raw, entry] {
            return static_cast<DWORD>(entry(raw->program->handle, raw->commandLine().c_str()));
        };
    } else {
        auto entry = reinterpret_cast<WinMainEntry>(dlsym(program->library, "WinMain"));
        body = [raw, entry] {
            return static_cast<DWORD>(
                entry(raw->program->handle, nullptr, raw->commandLine().data(), SW_SHOW));
        };
    }
    auto thread = createThread(process, std::move(body));
    // onThreadFinished() compares with this id to tell the end of the process from the end of a
    // mere worker, so it must be set before the thread can finish.
    process->mainThreadId = thread->id();
    m_events.add("start " + toUtf8(process->path()) + " " + platform::quoted(toUtf8(commandLine)));
    return process;
}

// The thread is listed in its process before it is started, so that ending the process at any
// later point reaches it. The list holds weak references and does not keep finished threads alive.
std::shared_ptr<SimThread> Kernel::createThread(const std::shared_ptr<Process>& process,
                                                std::function<DWORD()> body) {
    auto thread = std::make_shared<SimThread>(m_nextThreadId++, process, std::move(body));
    process->threads.push_back(thread);
    if (m_events.traces(TraceArea::Kernel)) {
        m_events.trace(TraceArea::Kernel, "thread " + std::to_string(thread->id()) + " start pid " +
                                              std::to_string(process->pid()));
    }
    m_scheduler->start(thread);
    return thread;
}

// The scheduler's callback for a finished thread. Mutexes it still held are abandoned first,
// whichever thread it was. Only the main thread goes on to end the process, and not if terminate()
// has already done so; otherwise the hook and the exit line would come twice.
void Kernel::onThreadFinished(SimThread& thread) {
    if (m_events.traces(TraceArea::Kernel)) {
        m_events.trace(TraceArea::Kernel, "thread " + std::to_string(thread.id()) + " exit " +
                                              std::to_string(thread.exitCode()));
    }
    abandonMutexesOf(thread.id());
    if (m_hooks.threadEnded) {
        m_hooks.threadEnded(thread);
    }
    Process& process = thread.process();
    if (thread.id() != process.mainThreadId || process.ended()) {
        return;
    }
    process.setExitCode(thread.exitCode());
    for (auto& weak : process.threads) {
        if (auto other = weak.lock(); other && other.get() != &thread) {
            other->requestKill();
        }
    }
    // Called before the handles are closed, so the hook can still look up the objects of the
    // process.
    if (m_hooks.processEnded) {
        m_hooks.processEnded(process);
    }
    closeHandlesOfProcess(process.pid());
    m_events.add("exit " + toUtf8(process.path()) + " " + std::to_string(thread.exitCode()));
}

void Kernel::terminate(Process& process, DWORD exitCode) {
    if (process.ended()) {
        return;
    }
    process.setExitCode(exitCode);
    // All threads are asked, the caller's own included if it belongs to this process. Each one
    // still passes through onThreadFinished() when it finishes.
    for (auto& weak : process.threads) {
        if (auto thread = weak.lock()) {
            thread->requestKill();
        }
    }
    if (m_hooks.processEnded) {
        m_hooks.processEnded(process);
    }
    closeHandlesOfProcess(process.pid());
    m_events.add("exit " + toUtf8(process.path()) + " " + std::to_string(exitCode));
}

// Loads a library once per process: a repeated name only adds a reference and does not call the
// entry point again. "Foo" is looked up as "\Windows\Foo.dll". Another process asking for the same
// file gets its own copy, and so its own global variables.
std::variant<std::shared_ptr<LoadedModule>, DWORD> Kernel::loadLibrary(Process& process,
                                                                       std::u16string_view name) {
    std::u16string devicePath = moduleDevicePath(name);
    if (!hasExtension(devicePath)) {
        devicePath += u".dll";
    }
    std::u16string folded = foldCase(devicePath);
    for (auto& library : process.libraries) {
        if (foldCase(library->devicePath) == folded) {
            ++library->references;
            return library;
        }
    }
    auto loaded = loadModuleFile(process.pid(), devicePath);
    if (auto* module = std::get_if<std::shared_ptr<LoadedModule>>(&loaded)) {
        // Listed before its entry point runs, so a load of the same name from inside the entry
        // finds this copy instead of mapping a second one.
        process.libraries.push_back(*module);
        if (m_events.traces(TraceArea::Kernel)) {
            m_events.trace(TraceArea::Kernel,
                           "library load " + toUtf8(devicePath) + " pid " + std::to_string(process.pid()));
        }
        if (auto entry = reinterpret_cast<DllEntryProc>(dlsym((*module)->library, MODULE_DLLMAIN_SYMBOL))) {
            (*module)->attached = true;
            // A library that refuses to attach is taken off the list and, with attached cleared,
            // gets no detach call later. It stays mapped, as m_allModules still holds it.
            if (!entry((*module)->handle, DLL_PROCESS_ATTACH, nullptr)) {
                (*module)->attached = false;
                process.libraries.pop_back();
                return static_cast<DWORD>(ERROR_INVALID_FUNCTION);
            }
        }
    }
    return loaded;
}

// Drops one reference. A handle that is not among this process's libraries gives false, and that
// includes the handle of its own program.
bool Kernel::freeLibrary(Process& process, HMODULE handle) {
    for (auto it = process.libraries.begin(); it != process.libraries.end(); ++it) {
        if ((*it)->handle == handle) {
            // The code stays mapped until shutdown: a window procedure or a thread of the
            // library may still be reached after the last reference is dropped.
            if (--(*it)->references == 0) {
                // A reference of its own, since erase() destroys the one in the list. The library
                // leaves the list before it is told to detach, so a load of the same name from
                // then on maps a fresh copy with a new handle.
                std::shared_ptr<LoadedModule> library = *it;
                process.libraries.erase(it);
                detachLibrary(*library);
            }
            return true;
        }
    }
    return false;
}

std::shared_ptr<LoadedModule> Kernel::moduleFromHandle(HMODULE module) {
    auto* entry = m_moduleHandles.find(reinterpret_cast<std::uintptr_t>(module));
    return entry ? entry->lock() : nullptr;
}

// onThreadFinished() and terminate() leave an ended process in m_processes, so its id is still
// found here.
std::shared_ptr<Process> Kernel::processById(DWORD pid) const {
    for (const auto& process : m_processes) {
        if (process->pid() == pid) {
            return process;
        }
    }
    return nullptr;
}

void Kernel::reap() {
    m_scheduler->reapFinished();
}

// Names hold weak references: once the last owner lets go, the name gives null just like one never
// added. Names are compared exactly, without case folding.
std::shared_ptr<KernelObject> Kernel::findNamed(const std::u16string& name) const {
    auto it = m_named.find(name);
    return it == m_named.end() ? nullptr : it->second.lock();
}

void Kernel::addNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object) {
    m_named[name] = object;
}

// Gives 0 when no simulated thread is running, as when the host calls in from outside the
// scheduler.
DWORD currentProcessId() {
    SimThread* thread = Scheduler::current();
    return thread ? thread->process().pid() : 0;
}

Process* currentProcess() {
    SimThread* thread = Scheduler::current();
    return thread ? &thread->process() : nullptr;
}

std::shared_ptr<LoadedModule> moduleFromHandle(HMODULE module) {
    Kernel* kernel = currentKernel();
    return kernel ? kernel->moduleFromHandle(module) : nullptr;
}

std::span<const std::uint8_t> builtinResources(std::u16string_view devicePath) {
    Kernel* kernel = currentKernel();
    return kernel ? kernel->builtinResources(devicePath) : std::span<const std::uint8_t>{};
}

// The span does not keep the module alive; the kernel does, until it is destroyed. An unknown
// handle, or no current kernel, gives an empty span.
std::span<const std::uint8_t> moduleResources(HMODULE module) {
    auto loaded = moduleFromHandle(module);
    return loaded ? loaded->resources : std::span<const std::uint8_t>{};
}

} // namespace platform::kernel
