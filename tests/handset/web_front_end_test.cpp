// The web page's server: what it refuses, how it answers bad requests, that page lines run through
// the owner's queue like the lines of standard input, and that it pushes the screen only when the
// pixels changed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "handset/console.h"
#include "handset/web/front_end.h"
#include "platform/gdi.h"
#include "platform/host/hardware.h"
#include "platform/host/screen_changes.h"
#include "platform/user.h"
#include "support/booted_machine.h"

namespace {

using handset::web::LineResult;
using handset::web::MachineQueue;
using handset::web::WebFrontEnd;
using testing_support::BootedMachine;

TEST(WebPage, RefusesTheCommandsThatTakeAHostPath) {
    struct Case {
        const char* line;
        bool refused;
    };
    // Only the first word counts, after any leading blanks. The word "shot" further along a line,
    // as in the reg get case, is harmless data.
    const Case cases[] = {
        {"shot /tmp/screen.png", true},
        {"  shot x.png", true},
        {"script run.hs", true},
        {"install \"/tmp/package.cab\"", true},
        {"record start /tmp/screen.gif", true},
        {"snapshot save ../elsewhere", true},
        {"pixel 5 5", false},
        {"reg get HKCU\\Software shot", false},
        {"\"shot\" x", false}, // a quoted word names no command, so the console refuses it itself
        {"# shot x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handset::web::refusalFromPage(c.line).has_value(), c.refused) << c.line;
    }
}

TEST(WebPage, RefusesRequestsThatAnotherSiteMade) {
    struct Case {
        const char* listen;
        const char* host;
        const char* origin;
        bool refused;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1:8080", "", false},
        {"127.0.0.1", "localhost:8080", "http://localhost:8080", false},
        {"127.0.0.1", "127.0.0.1:8080", "http://127.0.0.1:8080", false},
        {"127.0.0.1", "rebound.example:8080", "", true}, // a name pointed at the loopback address
        {"127.0.0.1", "127.0.0.1:9090", "", true},       // another port
        {"127.0.0.1", "", "", true},                     // no host at all
        {"127.0.0.1", "127.0.0.1:8080", "http://site.example", true}, // another site's page
        {"127.0.0.1", "127.0.0.1:8080", "null", true},
        {"0.0.0.0", "handset.lan:8080", "http://handset.lan:8080", false},
        {"0.0.0.0", "handset.lan:8080", "http://site.example", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handset::web::refusalFromHost(c.listen, 8080, c.host, c.origin).has_value(), c.refused)
            << c.listen << " " << c.host << " " << c.origin;
    }
}

/// A real-time handset with its page served, and the owner thread running the queue.
class ServedHandset {
  public:
    ServedHandset() : m_machine(realTime()) {
        auto runLine = [this](std::string_view line) {
            // Output and errors go to the same text, so the page gets both in the order they were
            // written. Each line has its own console, and only the line number carries over from
            // one to the next.
            std::ostringstream text;
            handset::Console console(*m_machine, text, text);
            const bool ok = console.runLine(line, ++m_lineNumber) == handset::LineStatus::Done;
            return LineResult{ok, text.str()};
        };
        // Started before the owner thread: if this fails, the constructor throws, and destroying a
        // thread that is still joinable would end the whole process.
        auto started = WebFrontEnd::start(*m_machine, m_queue, runLine, {});
        if (!started) {
            throw std::runtime_error(started.error());
        }
        m_front = std::move(*started);
        m_owner = std::thread([this] { m_queue.run(); });
    }
    ~ServedHandset() {
        // Closing the queue lets run() return, and joining first would wait for ever. The front
        // end goes last, while the machine and the queue it was given still exist.
        m_queue.close();
        m_owner.join();
        m_front.reset();
    }

    // Each call makes a new client, so a thread can hold a long request open on one while the test
    // uses another.
    httplib::Client client() const { return httplib::Client("127.0.0.1", m_front->port()); }
    platform::Machine& machine() { return *m_machine; }

  private:
    static platform::MachineConfig realTime() {
        platform::MachineConfig config;
        // The handset has to move by itself, since these tests never advance its clock.
        config.clock = platform::ClockMode::RealTime;
        return config;
    }

    BootedMachine m_machine;
    MachineQueue m_queue;
    int m_lineNumber = 0;
    std::unique_ptr<WebFrontEnd> m_front;
    std::thread m_owner;
};

TEST(WebPage, AFrontEndStoppedAsSoonAsItStartedEnds) {
    platform::MachineConfig config;
    config.clock = platform::ClockMode::RealTime;
    BootedMachine machine(config);
    MachineQueue queue;
    // Stopping can fall at any moment of the server's start, so one round might miss the bad one.
    // Nobody runs the queue here, which means stopping must not wait for the owner either.
    for (int i = 0; i < 20; ++i) {
        auto started = WebFrontEnd::start(*machine, queue, [](std::string_view) { return LineResult{}; }, {});
        ASSERT_TRUE(started) << started.error();
        started->reset(); // must not wait for a server that never heard it should stop
    }
}

TEST(WebPage, BadRequestsGetAnErrorAndChangeNothing) {
    ServedHandset served;
    httplib::Client client = served.client();
    const std::string huge(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::function<httplib::Result()> request;
        int status;
    };
    // 404 is for a path or method that is not served, 422 for a line the console rejects, 400 for
    // a body of more than one line, 403 for what the page's rules refuse and 413 for a body that
    // is too large. The lines with good battery levels matter most: had one of them run, even only
    // the first of two, the check at the end would find 5, 6 or 7.
    const Case cases[] = {
        {"an unknown path", [&] { return client.Get("/etc/passwd"); }, 404},
        {"the command path without a body", [&] { return client.Get("/command"); }, 404},
        {"an unknown command", [&] { return client.Post("/command", "frobnicate 1", "text/plain"); }, 422},
        {"a command with a bad argument",
         [&] { return client.Post("/command", "power battery 300", "text/plain"); }, 422},
        {"two lines in one request",
         [&] { return client.Post("/command", "power battery 5\npower battery 6", "text/plain"); }, 400},
        {"a host path", [&] { return client.Post("/command", "shot /tmp/x.png", "text/plain"); }, 403},
        {"a 10 MB body", [&] { return client.Post("/command", huge, "text/plain"); }, 413},
        {"a command from another site's page",
         [&] {
             return client.Post("/command", {{"Origin", "http://site.example"}}, "power battery 7",
                                "text/plain");
         },
         403},
        {"a host name that is not the server's",
         [&] {
             return client.Post("/command", {{"Host", "rebound.example"}}, "power battery 7", "text/plain");
         },
         403},
    };
    for (const Case& c : cases) {
        httplib::Result result = c.request();
        // An empty result means the connection failed and there is no status to look at. Only the
        // oversized body may end that way.
        if (c.status == 413 && !result) {
            continue; // the server may close the connection before the client has sent it all
        }
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the body begins with "error: ".
        EXPECT_EQ(result->body.rfind("error: ", 0), 0u) << c.what << ": " << result->body;
    }
    // None of them moved the battery from its default, and the handset still answers.
    httplib::Result alive = client.Post("/command", "time", "text/plain");
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->status, 200);
    std::uint32_t percent = 0;
    // The hardware state is read inside execute so that it is taken in the machine's own context,
    // then handed out through the captured variable.
    served.machine().execute([&] { percent = platform::hardware::hardware().power().batteryPercent; });
    EXPECT_EQ(percent, 100u);
}

TEST(WebPage, PageLinesRunInOrderAndAnswerWithTheirOutput) {
    ServedHandset served;
    httplib::Client client = served.client();
    // The levels go up and then down, so the final 42 can only come from the last line and not
    // from the highest value.
    for (const char* level : {"10", "55", "42"}) {
        httplib::Result result = client.Post("/command", std::string("power battery ") + level, "text/plain");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, std::string("battery ") + level + "%\n");
    }
    std::uint32_t percent = 0;
    served.machine().execute([&] { percent = platform::hardware::hardware().power().batteryPercent; });
    EXPECT_EQ(percent, 42u);
}

TEST(WebPage, TheScreenshotIsPngBytes) {
    ServedHandset served;
    httplib::Result result = served.client().Get("/screen.png");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with one byte that is not text, followed by these three letters.
    EXPECT_EQ(result->body.substr(1, 3), "PNG");
}

TEST(WebPage, TheScreenIsPushedWhenItsPixelsChangeAndNotOtherwise) {
    ServedHandset served;
    std::mutex mutex;
    std::condition_variable changed;
    // The reader thread appends to this while the test counts in it, so both hold the mutex. The
    // stop flag is read outside the lock and is atomic for that reason.
    std::string received;
    std::atomic<bool> stop = false;
    std::thread reader([&] {
        httplib::Client client = served.client();
        // The request stays open for as long as updates come. The limit keeps a silent server from
        // holding the reader for ever.
        client.set_read_timeout(std::chrono::seconds(5));
        (void)client.Get("/updates", [&](const char* data, std::size_t length) {
            {
                std::lock_guard lock(mutex);
                received.append(data, length);
            }
            changed.notify_all();
            // Returning false ends the request, but this is asked only when data arrives, so
            // setting the flag does not stop the reader by itself.
            return !stop.load();
        });
    });
    // Counts over everything received so far, so an event split between two pieces is still found.
    // The caller must hold the mutex: taking it here would lock it twice inside the wait below.
    auto screens = [&] {
        std::size_t count = 0;
        for (std::size_t at = received.find("event: screen"); at != std::string::npos;
             at = received.find("event: screen", at + 1)) {
            ++count;
        }
        return count;
    };
    auto waitForScreens = [&](std::size_t wanted) {
        std::unique_lock lock(mutex);
        // The condition is checked before waiting and after each wake, so a screen that arrived
        // earlier is not missed. False means five seconds went by without enough of them.
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return screens() >= wanted; });
    };
    // A new page gets the screen as it is.
    ASSERT_TRUE(waitForScreens(1));
    // Drawing the same pixels again moves the change count but sends nothing.
    const std::uint64_t before = platform::screenGeneration(served.machine());
    // Draws straight on the screen, with no window, in its top left 40 by 40 pixels. The brush is
    // deleted only after it has been used.
    auto fill = [&](COLORREF color) {
        served.machine().execute([&] {
            HDC dc = GetDC(nullptr);
            HBRUSH brush = CreateSolidBrush(color);
            RECT rect{0, 0, 40, 40};
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
            ReleaseDC(nullptr, dc);
        });
    };
    // Relies on this corner being black already. Should the booted screen ever show something else
    // there, this would be a real change and a second screen would be sent.
    fill(RGB(0, 0, 0));
    EXPECT_NE(platform::screenGeneration(served.machine()), before);
    // That nothing comes cannot be waited for, so the server gets some time in which a wrong push
    // would show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(screens(), 1u);
    }
    // A real change is pushed.
    fill(RGB(255, 0, 0));
    EXPECT_TRUE(waitForScreens(2));
    // Set before the last drawing, so that the event it causes already finds the flag raised.
    stop = true;
    fill(RGB(0, 255, 0)); // one more event, so the reader sees the stop
    // The reader uses this function's local variables by reference and must have ended before they
    // go.
    reader.join();
}

} // namespace
