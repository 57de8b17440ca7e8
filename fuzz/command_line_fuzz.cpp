// The shortcut code's command-line splitter on any text: the target and the arguments always end
// inside their fixed buffers, the target never keeps a quote, and the arguments never do either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "shortcuts/shortcut_resolution.h"

namespace {

bool holdsQuote(const WCHAR* text) {
    for (; *text != 0; ++text) {
        if (*text == u'"') {
            return true;
        }
    }
    return false;
}

bool endsWithin(const std::vector<WCHAR>& buffer) {
    for (WCHAR unit : buffer) {
        if (unit == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as UTF-16 units, ended by a NUL as every command text is.
    std::vector<WCHAR> text(size / 2 + 1, 0);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text[i / 2] = static_cast<WCHAR>(data[i] | (data[i + 1] << 8));
    }
    // Buffers of exactly their documented sizes, so that any write past them is caught.
    std::vector<WCHAR> target(LINK_TARGET_UNITS, u'x');
    std::vector<WCHAR> arguments(LINK_ARGUMENTS_UNITS, u'x');
    splitCommandLine(text.data(), target.data(), arguments.data());
    if (!endsWithin(target) || !endsWithin(arguments) || holdsQuote(target.data()) ||
        holdsQuote(arguments.data())) {
        std::abort();
    }
    return 0;
}
