// The console's tokenizer on any line: it either fails with a message or gives words that, quoted
// back, read as the same words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "handset/tokenizer.h"
#include "platform/host/event_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto words = handset::tokenize(line);
    if (!words || words->empty()) {
        return 0;
    }
    // Each word quoted again is one word with the same text, whatever it holds (a newline, a
    // NUL, a quote), unless it holds a line break, which ends a line.
    for (const handset::Word& word : *words) {
        if (word.text.find_first_of("\r\n") != std::string::npos) {
            continue;
        }
        auto again = handset::tokenize("x " + platform::quoted(word.text));
        if (!again || again->size() != 2 || (*again)[1].text != word.text) {
            std::abort();
        }
    }
    return 0;
}
