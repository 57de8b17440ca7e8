// The resource compiler's pixel-art reader on any text: it either gives images whose pixels match
// their size or fails with a compile error, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/rc/lexer.h"
#include "tools/rc/pixel_art.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const rc::PixelImage& image : rc::parsePixelArt("fuzz.px", text)) {
            const auto pixels =
                static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
            if (image.pixels.size() != pixels || image.transparent.size() != pixels) {
                std::abort();
            }
        }
    } catch (const rc::CompileError&) {
    }
    return 0;
}
