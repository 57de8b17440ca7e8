/*
 * Boots a device from an image folder and lets the host drive and inspect it. boot builds the
 * registry, files, screen, windows and kernel inside one Impl and makes them the current ones.
 * Calls such as post and launch go through execute: with a real-time clock a driver thread runs
 * the device and takes the work from an inbox; otherwise it runs on the caller's thread, and
 * device time advances through runFor or a waiting send. Input calls then let the device run until
 * idle and commit pending registry writes. The kernel must go before the parts its threads use.
 */
#include "platform/host/machine.h"
#include "platform/host/screen_changes.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "files/file_system.h"
#include "gdi/screen.h"
#include "hardware/hardware_model.h"
#include "kernel/kernel.h"
#include "kernel/machine_context.h"
#include "platform/host/utf.h"
#include "registry/store.h"
#include "user/input.h"
#include "user/window_manager.h"

namespace platform {

namespace {

// How far a message sent from the host may move the device clock while it waits for the answer,
// for a window whose thread is asleep or inside a modal wait; in real time, how long the host
// waits.
constexpr std::uint64_t kSendAnswerBoundMs = 10000;

} // namespace

// Everything a machine owns. It stays at one heap address from boot to destruction, because the
// driver thread, the commit reporter and the kernel hooks hold pointers into it.
struct Machine::Impl {
    // The machine's per-boot state; made first and gone last, so every other member can reach it
    // while it is made and destroyed.
    std::unique_ptr<kernel::MachineContext> context = std::make_unique<kernel::MachineContext>();
    MachineConfig config;
    EventLog events;
    std::unique_ptr<RegistryStore> registryStore;
    std::unique_ptr<files::DeviceFileSystem> fileSystem;
    std::unique_ptr<gdi::Screen> screen;
    std::unique_ptr<hardware::HardwareModel> hardware;
    std::unique_ptr<user::WindowManager> windows;
    std::unique_ptr<kernel::Kernel> kernel;

    // Real-time mode: the driver thread runs the device; the host hands it work.
    std::thread driver;
    // Guards inbox and stopping, the two things the host changes and the driver waits for.
    std::mutex inboxMutex;
    std::condition_variable inboxChanged;
    std::deque<std::function<void()>> inbox;
    bool stopping = false;
    // Messages the host sent and waits for; only the driver reads and changes the list. The
    // driver hands each answer over under answerMutex as soon as it sees it.
    struct HostSend {
        std::shared_ptr<user::SentMessage> sent;
        // Written by the driver and read by the waiting host thread, both under answerMutex;
        // result counts only once this is true.
        bool answered = false;
        LRESULT result = 0;
    };
    std::vector<std::shared_ptr<HostSend>> hostSends;
    std::mutex answerMutex;
    std::condition_variable answerArrived;

    kernel::Scheduler& scheduler() { return kernel->scheduler(); }

    // Housekeeping for the moments when no device thread is runnable: lets the kernel reap, then
    // commits the registry writes made during the run.
    void onIdle() {
        kernel->reap();
        registryStore->commitPending();
    }

    // The driver, between two runs of the device: wakes the host senders whose answer came.
    void handOverAnswers() {
        // Needs no lock, since the list belongs to the driver; answerMutex covers just the fields
        // the host reads.
        if (hostSends.empty()) {
            return;
        }
        bool any = false;
        {
            std::lock_guard lock(answerMutex);
            // An answered entry leaves the list at once. The host thread keeps its own shared
            // pointer, so the result outlives the removal.
            std::erase_if(hostSends, [&](const std::shared_ptr<HostSend>& wait) {
                if (!wait->sent->done) {
                    return false;
                }
                wait->answered = true;
                wait->result = wait->sent->result;
                any = true;
                return true;
            });
        }
        if (any) {
            answerArrived.notify_all();
        }
    }

    // The driver thread's loop: take the host's work, run the device until idle, hand over
    // answers, then sleep until a deadline or new work. The context is bound for the whole life of
    // the thread.
    void runDriver() {
        kernel::ContextScope bound(*context);
        for (;;) {
            std::deque<std::function<void()>> work;
            {
                std::unique_lock lock(inboxMutex);
                // Swapping the queue out lets the work run without inboxMutex, so the host can
                // queue more meanwhile. Those items wait for the next round.
                work.swap(inbox);
            }
            for (auto& item : work) {
                item();
            }
            scheduler().runUntilIdle();
            onIdle();
            handOverAnswers();
            // Idle: only a deadline of a thread or work from the host can make a thread runnable,
            // so the driver sleeps until the one or the other comes.
            auto hostWork = [&] { return stopping || !inbox.empty(); };
            std::optional<std::uint64_t> deadline = scheduler().earliestDeadline();
            std::uint64_t now = scheduler().nowMs();
            // The wait tests hostWork under this lock before it sleeps, so work queued since the
            // swap above ends the wait at once instead of being missed.
            std::unique_lock lock(inboxMutex);
            if (!deadline) {
                inboxChanged.wait(lock, hostWork);
            } else if (*deadline > now) {
                // With a deadline at 1500 and now at 1200, the driver sleeps at most 300 ms. A
                // deadline already reached skips both waits, and the loop runs the device again
                // immediately.
                inboxChanged.wait_for(lock, std::chrono::milliseconds(*deadline - now), hostWork);
            }
            if (stopping) {
                // The threads unwind on the host thread that ran them.
                kernel.reset();
                return;
            }
        }
    }
};

Machine::Machine(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Builds the device parts in order of need, makes them current, and starts the driver last. A
// missing files folder or a registry that does not open ends the boot with an error before any of
// the parts is made current.
Result<std::unique_ptr<Machine>> Machine::boot(const MachineConfig& config) {
    std::error_code error;
    std::filesystem::path filesRoot = config.imageDir / kImageFilesFolder;
    if (!std::filesystem::is_directory(filesRoot, error)) {
        return Error{"not a device image (no " + filesRoot.string() + " folder)"};
    }
    auto impl = std::make_unique<Impl>();
    // Bound before the first part is made, because the parts and the setCurrent calls below work
    // on the context of the calling thread.
    kernel::ContextScope bound(*impl->context);
    impl->config = config;
    // The running device keeps its store to itself: a second handset on the same image is refused.
    auto store = RegistryStore::open(config.imageDir / kImageRegistryFile, RegistryStore::Sharing::Exclusive,
                                     RegistryStore::WhenMissing::Refuse);
    if (!store.ok()) {
        return Error{store.error()};
    }
    impl->registryStore = std::move(store.value());
    // The reporter holds a plain pointer to the event log. That pointer stays good when impl is
    // moved into the Machine, since only the unique_ptr moves, not the Impl.
    impl->registryStore->setCommitReporter(
        [events = &impl->events](const std::string& line) { events->add(line); });

    impl->fileSystem = std::make_unique<files::DeviceFileSystem>(filesRoot);
    impl->screen = std::make_unique<gdi::Screen>(config.screenWidth, config.screenHeight);
    impl->hardware = std::make_unique<hardware::HardwareModel>();
    impl->windows = std::make_unique<user::WindowManager>(config.screenWidth, config.screenHeight);
    impl->kernel = std::make_unique<kernel::Kernel>(config, impl->events, *impl->context);
    // The module hook below keeps this plain pointer, so the file system must outlive the kernel;
    // the destructor resets the kernel first.
    files::DeviceFileSystem* fileSystem = impl->fileSystem.get();
    impl->kernel->setHooks(kernel::Kernel::Hooks{
        [](kernel::SimThread& thread) { user::onThreadEnded(thread); },
        [](kernel::Process& process) { user::onProcessEnded(process.pid()); },
        [fileSystem](const std::u16string& devicePath) -> std::optional<kernel::Kernel::ModuleFile> {
            // A path that does not resolve, or that names a folder, yields no module. Otherwise
            // the kernel gets the host path plus the device path derived back from it, or the path
            // as asked for when none can be derived.
            auto hostPath = fileSystem->resolve(devicePath);
            std::error_code notFound;
            if (!hostPath.ok() || !std::filesystem::is_regular_file(hostPath.value(), notFound)) {
                return std::nullopt;
            }
            return kernel::Kernel::ModuleFile{
                hostPath.value(), fileSystem->devicePathOf(hostPath.value()).value_or(devicePath)};
        },
    });

    setCurrentRegistry(impl->registryStore.get());
    files::setCurrentFileSystem(impl->fileSystem.get());
    user::setCurrentWindowManager(impl->windows.get());
    gdi::setCurrentScreen(impl->screen.get());
    hardware::setCurrentHardware(impl->hardware.get());
    kernel::setCurrentKernel(impl->kernel.get());
    // Comes after the window manager has been made and set as current, and before any program or
    // driver can create a window.
    user::registerSystemClasses(*impl->windows);

    std::unique_ptr<Machine> machine(new Machine(std::move(impl)));
    if (config.clock == ClockMode::RealTime) {
        // The thread takes the Impl rather than the Machine, and starts only now that every part
        // is in place, because it runs the device right away.
        Impl* raw = machine->m_impl.get();
        raw->driver = std::thread([raw] { raw->runDriver(); });
    }
    return machine;
}

// Stops the driver first, then ends the kernel, then commits, and finally clears the current
// pointers. The parts themselves are freed afterwards with m_impl.
Machine::~Machine() {
    kernel::ContextScope bound(*m_impl->context);
    if (m_impl->driver.joinable()) {
        {
            // Setting the flag under the mutex keeps it from falling between the driver's test and
            // its sleep, where the notification would be lost and join would wait on.
            std::unique_lock lock(m_impl->inboxMutex);
            m_impl->stopping = true;
        }
        m_impl->inboxChanged.notify_all();
        m_impl->driver.join();
    }
    // Threads unwind while the registry, files and windows they use still exist.
    m_impl->kernel.reset();
    // With a real-time clock the driver has already destroyed the kernel on its own thread, and
    // the reset above finds nothing left to do.
    kernel::setCurrentKernel(nullptr);
    kernel::clearHandles();
    // Must follow the end of the kernel, so that registry writes made while threads unwind are
    // committed too.
    m_impl->registryStore->commitPending();
    user::setCurrentWindowManager(nullptr);
    gdi::setCurrentScreen(nullptr);
    hardware::setCurrentHardware(nullptr);
    files::setCurrentFileSystem(nullptr);
    setCurrentRegistry(nullptr);
}

const MachineConfig& Machine::config() const {
    return m_impl->config;
}

// Runs work where the device may be touched and returns once it is finished, which is why callers
// can capture locals by reference. With a driver, the caller blocks until the driver gets to the
// item, so it must not be called from the driver thread itself: that thread would wait for its own
// next round.
void Machine::execute(const std::function<void()>& work) {
    if (!m_impl->driver.joinable()) {
        kernel::ContextScope bound(*m_impl->context);
        work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    {
        std::unique_lock lock(m_impl->inboxMutex);
        m_impl->inbox.push_back([&] {
            work();
            // The mutex is held through the notification because both objects live on the caller's
            // stack. The caller cannot wake, return and destroy the condition variable while
            // notify_all is still using it.
            std::unique_lock doneLock(doneMutex);
            done = true;
            doneChanged.notify_all();
        });
    }
    m_impl->inboxChanged.notify_all();
    std::unique_lock lock(doneMutex);
    // The flag covers work that finished before this wait began, as well as wakes without a cause.
    doneChanged.wait(lock, [&] { return done; });
}

// In real time the device runs by itself, so this only lets time pass. Otherwise it moves the
// device clock: at 5000 with ms 250 the scheduler runs to 5250, with onIdle as its idle callback.
void Machine::runFor(std::uint64_t ms) {
    if (m_impl->driver.joinable()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    kernel::ContextScope bound(*m_impl->context);
    std::uint64_t target = m_impl->scheduler().nowMs() + ms;
    m_impl->scheduler().runUntil(target, [this] { m_impl->onIdle(); });
}

void Machine::runUntilIdle() {
    execute([this] {
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
}

// Asks through execute so that the clock is not read while the driver runs the device; execute is
// not const, hence the cast.
std::uint64_t Machine::uptimeMs() const {
    std::uint64_t now = 0;
    const_cast<Machine*>(this)->execute([&] { now = m_impl->scheduler().nowMs(); });
    return now;
}

std::int64_t Machine::deviceUnixMs() const {
    std::int64_t now = 0;
    const_cast<Machine*>(this)->execute([&] { now = m_impl->kernel->deviceUnixMs(); });
    return now;
}

void Machine::setDeviceUnixMs(std::int64_t unixMs) {
    execute([&] { m_impl->kernel->setDeviceUnixMs(unixMs); });
}

void Machine::registerBuiltin(std::u16string devicePath, BuiltinEntry entry,
                              std::span<const std::uint8_t> resources) {
    execute([&] { m_impl->kernel->registerBuiltin(devicePath, entry, resources); });
}

// Starts a program and lets the device run until idle before returning. The process may already
// have ended by then; the shared pointer in created keeps it alive, so its pid can still be
// returned.
Result<DWORD> Machine::launch(std::u16string_view pathOrName, std::u16string_view commandLine) {
    std::variant<std::shared_ptr<kernel::Process>, DWORD> created;
    execute([&] {
        created = m_impl->kernel->createProcess(pathOrName, commandLine);
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
    if (auto* error = std::get_if<DWORD>(&created)) {
        // Two common failures get a message in words; other codes are passed on as numbers.
        switch (*error) {
        case ERROR_FILE_NOT_FOUND:
            return Error{"no program " + toUtf8(pathOrName)};
        case ERROR_BAD_EXE_FORMAT:
            return Error{toUtf8(pathOrName) + " is not a program"};
        default:
            return Error{"cannot start " + toUtf8(pathOrName) + " (error " + std::to_string(*error) + ")"};
        }
    }
    return std::get<std::shared_ptr<kernel::Process>>(created)->pid();
}

// Lists the processes that have not ended, so the exit code stays empty; endedProcesses lists the
// others with theirs.
std::vector<ProcessInfo> Machine::processes() const {
    std::vector<ProcessInfo> result;
    const_cast<Machine*>(this)->execute([&] {
        for (const auto& process : m_impl->kernel->processes()) {
            if (!process->ended()) {
                result.push_back(ProcessInfo{process->pid(), process->path(), std::nullopt});
            }
        }
    });
    return result;
}

std::vector<ProcessInfo> Machine::endedProcesses() const {
    std::vector<ProcessInfo> result;
    const_cast<Machine*>(this)->execute([&] {
        for (const auto& process : m_impl->kernel->processes()) {
            if (process->ended()) {
                result.push_back(ProcessInfo{process->pid(), process->path(), process->exitCode()});
            }
        }
    });
    return result;
}

// Follows the window manager's z-order and skips a handle that no longer leads to a window.
std::vector<WindowInfo> Machine::topLevelWindows() const {
    std::vector<WindowInfo> result;
    const_cast<Machine*>(this)->execute([&] {
        user::WindowManager& manager = *m_impl->windows;
        for (HWND handle : manager.zOrder()) {
            user::Window* window = manager.find(handle);
            if (!window) {
                continue;
            }
            result.push_back(WindowInfo{handle, window->windowClass->name, window->text, window->rect,
                                        window->visible(), window->pid});
        }
    });
    return result;
}

HWND Machine::findWindow(std::u16string_view className, std::optional<std::u16string_view> title) const {
    HWND found = nullptr;
    const_cast<Machine*>(this)->execute([&] {
        // The views need not end in a zero, which FindWindow requires, so both texts are copied
        // first. Without a title a null pointer is passed, which matches any title; an empty title
        // is passed as an empty text instead.
        std::u16string classText(className);
        std::u16string titleText = title ? std::u16string(*title) : std::u16string();
        found = FindWindow(classText.c_str(), title ? titleText.c_str() : nullptr);
    });
    return found;
}

HWND Machine::foregroundWindow() const {
    HWND found = nullptr;
    const_cast<Machine*>(this)->execute([&] { found = GetForegroundWindow(); });
    return found;
}

// True means that the message was accepted into a queue, not that the window acted on it. The
// device still gets a run until idle before this returns.
bool Machine::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    bool posted = false;
    execute([&] {
        posted = PostMessage(window, message, wParam, lParam) != FALSE;
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
    return posted;
}

Result<LRESULT> Machine::send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return sendMessage(window, message, wParam, lParam, std::nullopt);
}

Result<LRESULT> Machine::sendText(HWND window, UINT message, WPARAM wParam, std::u16string_view text) {
    return sendMessage(window, message, wParam, 0, text);
}

// Sends a message as if from another thread and waits for the answer, in one of two ways. Without
// a driver, work runs the scheduler itself and moves the clock from deadline to deadline. With a
// driver, the message is queued through execute and this thread sleeps until handOverAnswers
// reports the result.
Result<LRESULT> Machine::sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     const std::optional<std::u16string_view>& text) {
    // The text goes into the queued message before the device runs again, so the window only
    // ever sees the copy that lives as long as the message.
    auto queue = [&](user::Window& target) {
        auto sent = user::queueSent(target, message, wParam, lParam);
        if (text) {
            sent->text = std::u16string(*text);
            // The pointer is taken from the message's own copy, after the assignment that may
            // allocate it. It replaces the lParam handed in, which sendText passes as zero.
            sent->lParam = reinterpret_cast<LPARAM>(sent->text.c_str());
        }
        return sent;
    };
    std::optional<Result<LRESULT>> outcome;
    auto work = [&] {
        user::Window* target = m_impl->windows->find(window);
        if (!target || !target->thread) {
            outcome = Error{"no such window"};
            return;
        }
        auto sent = queue(*target);
        kernel::Scheduler& scheduler = m_impl->scheduler();
        // Sent at 2000, the message may move the clock to 12000 at most: a next deadline at 11000
        // is advanced to, one at 12500 ends the wait.
        std::uint64_t bound = scheduler.nowMs() + kSendAnswerBoundMs;
        for (;;) {
            scheduler.runUntilIdle();
            if (sent->done) {
                break;
            }
            m_impl->onIdle();
            auto next = scheduler.earliestDeadline();
            // With no deadline left, no thread can wake by the passing of time, so further waiting
            // could not bring an answer.
            if (!next || *next > bound || scheduler.mode() == ClockMode::RealTime) {
                break;
            }
            scheduler.advanceTo(*next);
        }
        if (!sent->done) {
            outcome = Error{"the window did not answer"};
            return;
        }
        scheduler.runUntilIdle();
        m_impl->onIdle();
        outcome = sent->result;
    };
    if (m_impl->driver.joinable()) {
        // In real time the answer comes while the driver keeps running; the driver wakes this
        // thread when it sees it.
        auto wait = std::make_shared<Impl::HostSend>();
        // Queuing and listing happen in one piece of work on the driver, so the driver cannot run
        // the target before it knows that somebody waits for the answer.
        execute([&] {
            user::Window* target = m_impl->windows->find(window);
            if (target && target->thread) {
                wait->sent = queue(*target);
                m_impl->hostSends.push_back(wait);
            }
        });
        // Still null when the window was not found or has no thread. Reading it here needs no
        // lock, because execute has returned and the driver does not change this field.
        if (!wait->sent) {
            return Error{"no such window"};
        }
        {
            std::unique_lock lock(m_impl->answerMutex);
            // The predicate also catches an answer that was handed over before this thread began
            // to wait.
            if (m_impl->answerArrived.wait_for(lock, std::chrono::milliseconds(kSendAnswerBoundMs),
                                               [&] { return wait->answered; })) {
                return wait->result;
            }
        }
        // The answer may still come; the driver no longer looks out for it.
        execute([&] { std::erase(m_impl->hostSends, wait); });
        // An answer that arrives between the timeout and the removal above is dropped, and the
        // caller still gets this error.
        return Error{"the window did not answer"};
    }
    execute(work);
    // Each way out of work sets outcome, so it holds a value here.
    return *outcome;
}

// Presses a button of the foreground window through mouse messages, as a tap would. Success means
// the button was found and the messages were posted, not that the program reacted.
Status Machine::clickButton(std::u16string_view text) {
    std::optional<Status> outcome;
    execute([&] {
        HWND foreground = GetForegroundWindow();
        if (!foreground) {
            outcome = Error{"no foreground window"};
            return;
        }
        HWND button = user::findButtonByText(foreground, text);
        if (!button) {
            outcome = Error{"no button " + platform::quoted(toUtf8(text)) + " in the foreground window"};
            return;
        }
        RECT client{};
        GetClientRect(button, &client);
        // Client coordinates start at zero, so half of right and bottom is the middle: a button of
        // 80 by 24 is hit at 40, 12.
        LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
        PostMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        PostMessage(button, WM_LBUTTONUP, 0, centre);
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
        outcome = Ok{};
    });
    return *outcome;
}

void Machine::stylus(StylusAction action, int x, int y) {
    execute([&] {
        user::deliverStylus(action, POINT{x, y});
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
}

void Machine::key(UINT virtualKey) {
    execute([&] {
        user::deliverKey(virtualKey);
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
}

void Machine::typeText(std::u16string_view text) {
    execute([&] {
        for (char16_t character : text) {
            // One UTF-16 unit goes in at a time, so a character outside the basic plane arrives as
            // two units, one after the other.
            user::deliverCharacter(character);
            // Each character is handled before the next arrives, as typed keys are.
            m_impl->scheduler().runUntilIdle();
        }
        m_impl->onIdle();
    });
}

// Size and pixels are read in one piece of work, so a rotation cannot come between them and leave
// an image whose measures do not fit.
ScreenImage Machine::screenImage() const {
    ScreenImage image;
    const_cast<Machine*>(this)->execute([&] {
        const gdi::Screen& screen = *m_impl->screen;
        image.width = screen.width();
        image.height = screen.height();
        image.pixels = screen.pixels();
    });
    return image;
}

// Turns the display through the same call a program would use. Other angles, 180 among them, are
// refused before the device is touched.
Status Machine::rotate(int degrees) {
    DWORD orientation = 0;
    switch (degrees) {
    case 0:
        orientation = DMDO_0;
        break;
    case 90:
        orientation = DMDO_90;
        break;
    case 270:
        orientation = DMDO_270;
        break;
    default:
        return Error{"the display turns to 0, 90 or 270 degrees"};
    }
    LONG result = DISP_CHANGE_SUCCESSFUL;
    execute([&] {
        DEVMODE mode{};
        mode.dmSize = sizeof(DEVMODE);
        // Marks the orientation as the one field to apply; the zeros in the rest of the structure
        // are not taken as settings.
        mode.dmFields = DM_DISPLAYORIENTATION;
        mode.dmDisplayOrientation = orientation;
        result = ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_RESET, nullptr);
        m_impl->scheduler().runUntilIdle();
        m_impl->onIdle();
    });
    if (result != DISP_CHANGE_SUCCESSFUL) {
        return Error{"the display did not turn (" + std::to_string(result) + ")"};
    }
    return Ok{};
}

// The reference is good for as long as the machine lives.
EventLog& Machine::events() {
    return m_impl->events;
}

// Asks the screen directly instead of going through execute, so it neither waits for the driver
// nor makes the device run.
std::uint64_t screenGeneration(const Machine& machine) {
    return machine.m_impl->screen->generation();
}

} // namespace platform
