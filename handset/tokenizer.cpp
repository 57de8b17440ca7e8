/*
 * Turns one console line into words with a single cursor that moves forward through the line, and
 * lowers ASCII capitals for comparisons. Each pass of the main loop starts on a non-blank
 * character, reads one quoted or bare word and skips the blanks after it. A malformed line gives
 * an error, not the words read so far.
 */
#include "handset/tokenizer.h"

namespace handset {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

platform::Result<std::vector<Word>> tokenize(std::string_view line) {
    std::vector<Word> words;
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < line.size() && isBlank(line[at])) {
            ++at;
        }
    };
    skipBlanks();
    if (at < line.size() && line[at] == '#') {
        return words;
    }
    while (at < line.size()) {
        Word word;
        if (line[at] == '"') {
            word.quoted = true;
            ++at;
            bool closed = false;
            while (at < line.size()) {
                if (line[at] == '"') {
                    // A doubled quote is looked for before a closing one, so `"a""b"` gives the
                    // single word a"b.
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        word.text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    closed = true;
                    break;
                }
                word.text += line[at++];
            }
            if (!closed) {
                return platform::Error{"unterminated quote"};
            }
            // Without this check `"a"b` would come out as two words with no blank between them.
            if (at < line.size() && !isBlank(line[at])) {
                return platform::Error{"text right after a closing quote"};
            }
        } else {
            while (at < line.size() && !isBlank(line[at])) {
                if (line[at] == '"') {
                    return platform::Error{"quote inside a word (quote the whole word)"};
                }
                word.text += line[at++];
            }
        }
        words.push_back(std::move(word));
        skipBlanks();
    }
    return words;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace handset
