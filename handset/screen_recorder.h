// A recording of the screen as an animated GIF picture, in device time: a frame each time the
// screen has changed, shown for as long as the device showed it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/host/machine.h"
#include "platform/host/result.h"

namespace handset {

class ScreenRecorder {
  public:
    /// Opens the file and takes the first frame. An error names a file that cannot be made.
    static platform::Result<std::unique_ptr<ScreenRecorder>>
    start(const std::filesystem::path& file, const platform::ScreenImage& screen, std::uint64_t nowMs);
    ~ScreenRecorder();
    ScreenRecorder(const ScreenRecorder&) = delete;
    ScreenRecorder& operator=(const ScreenRecorder&) = delete;

    /// Adds a frame when the screen differs from the last one. A change at the same device time as
    /// the last frame replaces it: that picture was never on the screen for any time.
    void capture(const platform::ScreenImage& screen, std::uint64_t nowMs);
    /// Writes the last frame, shown until now, and closes the file. An error names the file,
    /// which is then removed.
    platform::Status finish(std::uint64_t nowMs);

    const std::filesystem::path& file() const;
    /// The frames written or waiting to be, so far.
    std::size_t frames() const;

    struct Impl;

  private:
    explicit ScreenRecorder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace handset
