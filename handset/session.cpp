#include "handset/session.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "handset/screen_recorder.h"
#include "platform/host/machine.h"

namespace handset {

namespace {

// A wait shorter than this ends before a bar would be worth reading.
constexpr std::uint64_t kProgressFromMs = 2000;
// How often a recording looks at the screen, in device time: 20 frames a second at most.
constexpr std::uint64_t kFrameMs = 50;
constexpr int kBarWidth = 30;

std::string seconds(std::uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

void drawBar(std::ostream& progress, std::uint64_t doneMs, std::uint64_t totalMs) {
    const auto filled = static_cast<int>(doneMs * kBarWidth / totalMs);
    progress << "\r  wait [" << std::string(static_cast<std::size_t>(filled), '#')
             << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << seconds(doneMs)
             << " of " << seconds(totalMs) << " device time" << std::flush;
}

} // namespace

ConsoleSession::ConsoleSession() = default;
ConsoleSession::~ConsoleSession() = default;

void runDevice(platform::Machine& machine, ConsoleSession* session, std::uint64_t ms) {
    std::ostream* progress = session != nullptr && ms >= kProgressFromMs ? session->progress : nullptr;
    ScreenRecorder* recorder = session != nullptr ? session->recorder.get() : nullptr;
    if (progress == nullptr && recorder == nullptr) {
        machine.runFor(ms);
        return;
    }
    // The bar moves in hundredths of the wait; a recording looks at every frame's time.
    std::uint64_t step = progress != nullptr ? std::max<std::uint64_t>(ms / 100, 1) : ms;
    if (recorder != nullptr) {
        step = std::min(step, kFrameMs);
    }
    for (std::uint64_t done = 0; done < ms;) {
        const std::uint64_t slice = std::min(step, ms - done);
        machine.runFor(slice);
        done += slice;
        if (recorder != nullptr) {
            recorder->capture(machine.screenImage(), machine.uptimeMs());
        }
        if (progress != nullptr) {
            drawBar(*progress, done, ms);
        }
    }
    if (progress != nullptr) {
        // The bar goes again, leaving the line to the command's own output.
        *progress << '\r' << std::string(kBarWidth + 48, ' ') << '\r' << std::flush;
    }
}

} // namespace handset
