/*
 * Turns a series of screen pictures into an animated GIF, staying one picture behind: a picture's
 * delay is known only when the next one arrives. start writes the head of the file and holds the
 * first picture as pending; capture writes the pending picture once a different one comes at a
 * later time, then holds that one; finish writes the last and closes the file. A write error sets
 * a flag that stops further frames and is reported by finish, which must be the last step.
 */
#include "handset/screen_recorder.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

namespace handset {

namespace {

// GIF delays count hundredths of a second, at most 65535 of them per frame.
constexpr std::uint64_t kMaxDelayCs = 65535;

// The table is allocated by giflib, so it has to be released by giflib and not by delete.
struct MapCloser {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColorMap = std::unique_ptr<ColorMapObject, MapCloser>;

/// A frame's pixels as indices into its own colour table: exact when the frame has at most 256
/// colours (as the handset's flat screens mostly do), else quantized.
struct IndexedFrame {
    ColorMap map;
    std::vector<GifByteType> indices;
};

// Tries the exact way first: palette gives each colour its index, and colors holds the same
// colours in index order. If colors is empty after the first loop, the frame is quantized instead.
IndexedFrame indexFrame(const platform::ScreenImage& screen) {
    IndexedFrame frame;
    const std::size_t count = screen.pixels.size();
    frame.indices.resize(count);
    std::unordered_map<std::uint32_t, GifByteType> palette;
    std::vector<std::uint32_t> colors;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = screen.pixels[i] & 0xFFFFFFu;
        auto found = palette.find(pixel);
        if (found == palette.end()) {
            // The 256th colour still gets index 255, but one more would not fit a byte. Emptying
            // the list marks the exact way as given up; the quantizer then writes the indices
            // afresh.
            if (colors.size() == 256) {
                colors.clear();
                break;
            }
            found = palette.emplace(pixel, static_cast<GifByteType>(colors.size())).first;
            colors.push_back(pixel);
        }
        frame.indices[i] = found->second;
    }
    if (!colors.empty()) {
        // giflib makes tables only in sizes that are powers of two, so the full 256 entries are
        // taken even when three colours use just indices 0 to 2.
        frame.map.reset(GifMakeMapObject(256, nullptr));
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // Each cast keeps the low byte of its shift: 0x3366CC gives red 0x33, green 0x66 and
            // blue 0xCC.
            frame.map->Colors[i] =
                GifColorType{static_cast<GifByteType>(colors[i] >> 16),
                             static_cast<GifByteType>(colors[i] >> 8), static_cast<GifByteType>(colors[i])};
        }
        return frame;
    }
    std::vector<GifByteType> red(count);
    std::vector<GifByteType> green(count);
    std::vector<GifByteType> blue(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = static_cast<GifByteType>(screen.pixels[i] >> 16);
        green[i] = static_cast<GifByteType>(screen.pixels[i] >> 8);
        blue[i] = static_cast<GifByteType>(screen.pixels[i]);
    }
    frame.map.reset(GifMakeMapObject(256, nullptr));
    int size = 256;
    GifQuantizeBuffer(static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height), &size,
                      red.data(), green.data(), blue.data(), frame.indices.data(), frame.map->Colors);
    return frame;
}

/// The screen at the recording's size: a turned display is cut to it, the rest stays black.
platform::ScreenImage fitted(const platform::ScreenImage& screen, int width, int height) {
    if (screen.width == width && screen.height == height) {
        return screen;
    }
    platform::ScreenImage fit{width, height,
                              std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    // Copies only the part both sizes share, from the top left. For a 240x320 recording and a
    // 320x240 screen that is 240x240: the right 80 columns are lost and the lower 80 rows stay 0.
    for (int y = 0; y < std::min(height, screen.height); ++y) {
        for (int x = 0; x < std::min(width, screen.width); ++x) {
            fit.pixels[static_cast<std::size_t>(y) * width + x] =
                screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
        }
    }
    return fit;
}

} // namespace

struct ScreenRecorder::Impl {
    std::filesystem::path file;
    GifFileType* gif = nullptr;
    int width = 0;
    int height = 0;
    // Not yet in the file. It has the recording's width and height, which writeFrame relies on
    // when it steps through the lines.
    platform::ScreenImage pending;
    std::uint64_t pendingMs = 0;
    std::size_t frames = 0;
    bool failed = false;

    // May be called again: gif is null after the first call, so the destructor has nothing left to
    // do after finish. Closing still writes to the file, so its failure counts as well.
    void close() {
        if (gif != nullptr) {
            int error = 0;
            if (EGifCloseFile(gif, &error) == GIF_ERROR) {
                failed = true;
            }
            gif = nullptr;
        }
    }

    void writeFrame(const platform::ScreenImage& screen, std::uint64_t delayCs) {
        const IndexedFrame frame = indexFrame(screen);
        // Runs at least once, so a delay of 0 still writes the picture, with a delay of 1. A delay
        // too long for one frame repeats the picture: 70000 becomes 65535, then 4465.
        do {
            const std::uint64_t thisDelay = std::min(delayCs, kMaxDelayCs);
            delayCs -= thisDelay;
            GraphicsControlBlock control{};
            control.DisposalMode = DISPOSE_DO_NOT;
            control.DelayTime = static_cast<int>(std::max<std::uint64_t>(thisDelay, 1));
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const auto length = EGifGCBToExtension(&control, extension);
            failed = failed ||
                     EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                         GIF_ERROR ||
                     EGifPutImageDesc(gif, 0, 0, width, height, false, frame.map.get()) == GIF_ERROR;
            for (int y = 0; y < height && !failed; ++y) {
                // giflib takes the line as mutable though it only reads it.
                auto* line =
                    const_cast<GifByteType*>(frame.indices.data() + static_cast<std::size_t>(y) * width);
                failed = EGifPutLine(gif, line, width) == GIF_ERROR;
            }
        } while (delayCs > 0 && !failed);
    }
};

ScreenRecorder::ScreenRecorder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Without a finish before it, this closes the file but does not write the pending picture.
ScreenRecorder::~ScreenRecorder() {
    m_impl->close();
}

platform::Result<std::unique_ptr<ScreenRecorder>> ScreenRecorder::start(const std::filesystem::path& file,
                                                                        const platform::ScreenImage& screen,
                                                                        std::uint64_t nowMs) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->width = screen.width;
    impl->height = screen.height;
    int error = 0;
    impl->gif = EGifOpenFileName(file.c_str(), false, &error);
    if (impl->gif == nullptr) {
        return platform::Error{file.string() + ": cannot be written (" + GifErrorString(error) + ")"};
    }
    // The version is written as part of the screen descriptor, so it has to be set before that
    // call.
    EGifSetGifVersion(impl->gif, true);
    // The animation plays once through and stays on its last frame; the loop block names no
    // repeats so viewers that look for it still animate.
    const char application[] = "NETSCAPE2.0";
    const GifByteType loop[] = {1, 0, 0};
    bool failed = EGifPutScreenDesc(impl->gif, screen.width, screen.height, 8, 0, nullptr) == GIF_ERROR ||
                  EGifPutExtensionLeader(impl->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                  EGifPutExtensionBlock(impl->gif, 11, application) == GIF_ERROR ||
                  EGifPutExtensionBlock(impl->gif, 3, loop) == GIF_ERROR ||
                  EGifPutExtensionTrailer(impl->gif) == GIF_ERROR;
    if (failed) {
        // Impl does not close the file when it is destroyed, so this path must do it before
        // removing the file.
        impl->close();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return platform::Error{file.string() + ": cannot be written"};
    }
    impl->pending = screen;
    impl->pendingMs = nowMs;
    impl->frames = 1;
    return std::unique_ptr<ScreenRecorder>(new ScreenRecorder(std::move(impl)));
}

void ScreenRecorder::capture(const platform::ScreenImage& screen, std::uint64_t nowMs) {
    Impl& r = *m_impl;
    // Cut to size before comparing, so a change outside the recorded area adds no frame, and a
    // turned display still yields lines of the right length.
    const platform::ScreenImage fit = fitted(screen, r.width, r.height);
    if (fit.pixels == r.pending.pixels || r.failed) {
        return;
    }
    if (nowMs > r.pendingMs) {
        // Both times are cut to hundredths before subtracting, so the lost remainders do not add
        // up from frame to frame: 1005 to 1058 gives 105 - 100 = 5.
        r.writeFrame(r.pending, nowMs / 10 - r.pendingMs / 10);
        ++r.frames;
    }
    r.pending = fit;
    r.pendingMs = nowMs;
}

// Call it once, with a time not before the last captured one: the subtraction is unsigned, and
// writeFrame needs gif still open. frames stays as it is, since the pending picture was counted
// when it was taken.
platform::Status ScreenRecorder::finish(std::uint64_t nowMs) {
    Impl& r = *m_impl;
    if (!r.failed) {
        // The last picture stays at least a tenth of a second, so a viewer shows it.
        r.writeFrame(r.pending, std::max<std::uint64_t>(nowMs / 10 - r.pendingMs / 10, 10));
    }
    r.close();
    if (r.failed) {
        std::error_code ignored;
        std::filesystem::remove(r.file, ignored);
        return platform::Error{r.file.string() + ": cannot be written"};
    }
    return platform::Ok{};
}

const std::filesystem::path& ScreenRecorder::file() const {
    return m_impl->file;
}

std::size_t ScreenRecorder::frames() const {
    return m_impl->frames;
}

} // namespace handset
