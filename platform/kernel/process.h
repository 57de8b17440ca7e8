// Processes and the modules they run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernel/object.h"
#include "platform/host/machine.h"
#include "platform/types.h"

namespace platform::kernel {

class SimThread;

/// A program or library module as one process loaded it. Every process loads its own copy of a
/// module file, so each has its own globals.
struct LoadedModule {
    DWORD pid = 0;
    std::u16string devicePath;
    void* library = nullptr; // dlopen handle; null for a built-in program
    int memoryFile = -1;     // the in-memory file the library was loaded from, open while it is
    std::span<const std::uint8_t> resources;
    int references = 1;
    HMODULE handle = nullptr;
    bool attached = false; // DllMain was called with DLL_PROCESS_ATTACH and not yet with DETACH
};

class Process : public KernelObject {
  public:
    Process(DWORD pid, std::u16string path, std::u16string commandLine)
        : m_pid(pid), m_path(std::move(path)), m_commandLine(std::move(commandLine)) {}

    bool isWaitable() const override { return true; }
    bool isSignaled(const SimThread&) const override { return m_exitCode.has_value(); }

    DWORD pid() const { return m_pid; }
    const std::u16string& path() const { return m_path; }
    /// The command line handed to WinMain, which may write into it.
    std::u16string& commandLine() { return m_commandLine; }
    std::optional<DWORD> exitCode() const { return m_exitCode; }
    void setExitCode(DWORD code) { m_exitCode = code; }
    bool ended() const { return m_exitCode.has_value(); }

    std::shared_ptr<LoadedModule> program;
    std::vector<std::shared_ptr<LoadedModule>> libraries;
    std::vector<std::weak_ptr<SimThread>> threads;
    DWORD mainThreadId = 0;

  private:
    DWORD m_pid;
    std::u16string m_path;
    std::u16string m_commandLine;
    std::optional<DWORD> m_exitCode;
};

/// Id of the process of the calling simulated thread; 0 (the system) on a host thread.
DWORD currentProcessId();
/// The process of the calling simulated thread; null on a host thread.
Process* currentProcess();
void closeHandlesOfProcess(DWORD pid);
void clearHandles();

/// The resources compiled into a module (empty when it has none or the handle is not a module).
std::span<const std::uint8_t> moduleResources(HMODULE module);
/// The resources of a built-in program, by device path or bare name; empty when there is none.
std::span<const std::uint8_t> builtinResources(std::u16string_view devicePath);
/// The module behind a module handle, or null.
std::shared_ptr<LoadedModule> moduleFromHandle(HMODULE module);

} // namespace platform::kernel
