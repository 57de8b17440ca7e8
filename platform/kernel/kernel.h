// The kernel of a booted machine: scheduler, processes, built-in programs and named objects.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kernel/attachments.h"
#include "kernel/machine_context.h"
#include "kernel/process.h"
#include "kernel/scheduler.h"
#include "platform/host/event_log.h"
#include "platform/host/handle_table.h"
#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace platform::kernel {

class Kernel {
  public:
    /// A module file found in the device's file system: where the host keeps it, and its device
    /// path as the file system spells it.
    struct ModuleFile {
        std::filesystem::path hostPath;
        std::u16string devicePath;
    };

    /// What the kernel asks of the areas above it, wired when the machine boots.
    struct Hooks {
        /// Called on the ending thread while it still holds the CPU (the window system's clean-up).
        std::function<void(SimThread&)> threadEnded;
        std::function<void(Process&)> processEnded;
        /// The module file a device path names, when it is a regular file of the device.
        std::function<std::optional<ModuleFile>(const std::u16string& devicePath)> findModuleFile;
    };

    /// The kernel of the machine whose context is given; its threads run with that context bound.
    Kernel(const MachineConfig& config, EventLog& events, MachineContext& context);
    ~Kernel();

    Scheduler& scheduler() { return *m_scheduler; }
    EventLog& events() { return m_events; }
    const MachineConfig& config() const { return m_config; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    /// Device wall clock, in milliseconds since 1970-01-01 UTC.
    std::int64_t deviceUnixMs() const;
    void setDeviceUnixMs(std::int64_t unixMs);

    void registerBuiltin(const std::u16string& devicePath, BuiltinEntry entry,
                         std::span<const std::uint8_t> resources);
    /// The resources of a built-in program, found by its device path; empty when none.
    std::span<const std::uint8_t> builtinResources(std::u16string_view devicePath) const;
    /// Starts a program; on failure returns the platform's error code.
    std::variant<std::shared_ptr<Process>, DWORD> createProcess(std::u16string_view pathOrName,
                                                                std::u16string_view commandLine);
    std::shared_ptr<SimThread> createThread(const std::shared_ptr<Process>& process,
                                            std::function<DWORD()> body);
    /// A fault for tests and the console: while set, every start of the program (by device path
    /// or bare name, as createProcess takes it) fails with ERROR_NOT_ENOUGH_MEMORY.
    void setStartFails(std::u16string_view pathOrName, bool fails);
    /// Ends a process from outside its threads: its threads unwind at their next blocking call.
    void terminate(Process& process, DWORD exitCode);

    /// Loads a library module into a process (or adds a reference), by device path or bare name.
    std::variant<std::shared_ptr<LoadedModule>, DWORD> loadLibrary(Process& process,
                                                                   std::u16string_view name);
    bool freeLibrary(Process& process, HMODULE module);
    std::shared_ptr<LoadedModule> moduleFromHandle(HMODULE module);

    const std::vector<std::shared_ptr<Process>>& processes() const { return m_processes; }
    std::shared_ptr<Process> processById(DWORD pid) const;
    /// Joins finished threads; called by the driver whenever the device falls idle.
    void reap();

    /// The per-machine state of a subsystem (the tray, the sound devices...): made by make() on first
    /// use and destroyed with the kernel, so every boot starts afresh.
    template <typename T, typename Make> T& attachment(Make make) { return m_attachments.get<T>(make); }

    /// Named synchronisation objects share one name space.
    std::shared_ptr<KernelObject> findNamed(const std::u16string& name) const;
    void addNamed(const std::u16string& name, const std::shared_ptr<KernelObject>& object);

  private:
    void onThreadFinished(SimThread& thread);
    std::variant<std::shared_ptr<Process>, DWORD> startProcess(const std::u16string& devicePath,
                                                               std::u16string_view commandLine);
    std::u16string devicePathFor(std::u16string_view pathOrName) const;
    std::variant<std::shared_ptr<LoadedModule>, DWORD> loadModuleFile(DWORD pid,
                                                                      const std::u16string& devicePath);

    MachineConfig m_config;
    EventLog& m_events;
    std::unique_ptr<Scheduler> m_scheduler;
    Hooks m_hooks;
    std::set<std::u16string> m_failingStarts; // device paths, case folded
    std::int64_t m_unixOffsetMs = 0;          // device wall clock minus uptime
    struct Builtin {
        BuiltinEntry entry;
        std::span<const std::uint8_t> resources;
    };
    std::map<std::u16string, Builtin> m_builtins; // keyed by folded device path
    std::vector<std::shared_ptr<Process>> m_processes;
    std::vector<std::shared_ptr<LoadedModule>> m_allModules; // unloaded only at shutdown
    HandleTable<std::weak_ptr<LoadedModule>> m_moduleHandles{HandleKind::Module};
    std::map<std::u16string, std::weak_ptr<KernelObject>> m_named;
    DWORD m_nextProcessId = 1;
    DWORD m_nextThreadId = 1;
    Attachments m_attachments;
};

/// The kernel of the calling code's machine; null outside a booted machine.
Kernel* currentKernel();
void setCurrentKernel(Kernel* kernel);
/// The kernel of the calling code's machine; stops the handset with a message outside one.
Kernel& runningKernel();

} // namespace platform::kernel
