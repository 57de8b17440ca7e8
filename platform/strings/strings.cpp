// The platform's UTF-16 string helpers and its bounded formatter.
#include "platform/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "platform/host/utf.h"

namespace {

// A null string behaves as an empty one, so that comparisons order it first instead of crashing.
std::u16string_view textOf(LPCWSTR text) {
    return platform::view(text);
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Orders by the numeric value of the units, with no locale rules, and a string sorts before any
// longer one it begins. The result is reduced to -1, 0 or 1.
int compareUnits(std::u16string_view a, std::u16string_view b) {
    return sign(a.compare(b));
}

// Writes formatted output into a caller's buffer of a fixed number of units, keeping one for the
// terminator: whatever does not fit is dropped, and the result is always terminated.
class BoundedOutput {
  public:
    // The count must be at least 1, or the subtraction wraps round to a huge capacity; formatInto
    // returns early for 0.
    BoundedOutput(LPWSTR out, std::size_t count) : m_out(out), m_capacity(count - 1) {}

    void put(WCHAR c) {
        // m_length never passes m_capacity, which is what leaves finish() a place for the
        // terminator.
        if (m_length < m_capacity) {
            m_out[m_length++] = c;
        }
    }
    void put(std::u16string_view text) {
        for (WCHAR c : text) {
            put(c);
        }
    }
    void repeat(WCHAR c, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i) {
            put(c);
        }
    }
    // Returns the units actually kept, without the terminator, not the length the full text would
    // have had.
    int finish() {
        m_out[m_length] = 0;
        return static_cast<int>(m_length);
    }

  private:
    LPWSTR m_out;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

// What one conversion asks for between its '%' and its letter. formatInto starts a fresh one for
// each conversion, so nothing carries over to the next.
struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    int precision = -1; // -1: none given
};

enum class Length { Default, Short, Long, LongLong };

// Pads a converted field to its width. For zero padding the zeros go after the sign, so that
// "%05d" of -42 gives "-0042".
void emitField(BoundedOutput& out, const Spec& spec, std::u16string_view prefix, std::u16string_view body,
               bool zeroPadAllowed) {
    std::size_t length = prefix.size() + body.size();
    std::size_t padding = spec.width > length ? spec.width - length : 0;
    // Left alignment is tested first and so wins over zero padding; zeros after a number would
    // change its value.
    if (spec.leftAlign) {
        out.put(prefix);
        out.put(body);
        out.repeat(u' ', padding);
    } else if (spec.zeroPad && zeroPadAllowed) {
        out.put(prefix);
        out.repeat(u'0', padding);
        out.put(body);
    } else {
        out.repeat(u' ', padding);
        out.put(prefix);
        out.put(body);
    }
}

// The remainders come out lowest digit first, hence the reversal at the end. The loop runs at
// least once, so 0 gives "0". The symbol table limits the base to 16.
std::u16string digits(unsigned long long value, unsigned base, bool upperCase) {
    const char* symbols = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string text;
    do {
        text.push_back(static_cast<WCHAR>(symbols[value % base]));
        value /= base;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

void emitInteger(BoundedOutput& out, const Spec& spec, bool negative, unsigned long long magnitude,
                 unsigned base, bool upperCase) {
    std::u16string body = digits(magnitude, base, upperCase);
    // For integers the precision is the least number of digits: "%5.3d" of 7 gives "  007". A
    // precision of 0 prints the value 0 as no digits at all, though the width still pads.
    if (spec.precision >= 0) {
        if (spec.precision == 0 && magnitude == 0) {
            body.clear();
        } else if (body.size() < static_cast<std::size_t>(spec.precision)) {
            body.insert(0, static_cast<std::size_t>(spec.precision) - body.size(), u'0');
        }
    }
    // As in C, a precision on an integer turns zero padding off.
    emitField(out, spec, negative ? u"-" : u"", body, spec.precision < 0);
}

void emitFloat(BoundedOutput& out, const Spec& spec, double value) {
    // The cap of 100 also bounds the text: the largest double has 309 digits before the point, so
    // at most 309 + 1 + 100 = 410 characters are written, which fits the buffer.
    int precision = spec.precision < 0 ? 6 : std::min(spec.precision, 100);
    // The host's formatter gives correct rounding; only the digits are taken from it.
    char buffer[512];
    int length = std::snprintf(buffer, sizeof buffer, "%.*f", precision, std::fabs(value));
    std::u16string body;
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        body = u"inf";
    } else {
        for (int i = 0; i < length; ++i) {
            body.push_back(static_cast<WCHAR>(buffer[i]));
        }
    }
    // The sign was removed by fabs and comes back as the prefix, so that zeros can go between it
    // and the digits. signbit also catches negative zero, which prints as "-0.000000". Infinity
    // and NaN are padded with spaces only.
    emitField(out, spec, std::signbit(value) && !std::isnan(value) ? u"-" : u"", body, std::isfinite(value));
}

void emitString(BoundedOutput& out, const Spec& spec, LPCWSTR text) {
    std::u16string_view body = text ? platform::view(text) : std::u16string_view(u"(null)");
    // For strings the precision is the most units taken: "%.3s" of "Sunday" gives "Sun".
    if (spec.precision >= 0) {
        body = body.substr(0, static_cast<std::size_t>(spec.precision));
    }
    emitField(out, spec, u"", body, false);
}

// The type given to va_arg must be the one the caller passed after promotion, or the arguments
// that follow are misread. A short arrives as an int and is narrowed here: "%hd" of 70000 gives
// 70000 - 65536 = 4464.
long long signedArgument(va_list& args, Length length) {
    switch (length) {
    case Length::Short:
        return static_cast<short>(va_arg(args, int));
    case Length::Long:
        return va_arg(args, long);
    case Length::LongLong:
        return va_arg(args, long long);
    case Length::Default:
        break;
    }
    return va_arg(args, int);
}

// The unsigned counterpart, under the same promotion rule: "%hu" of 65537 gives 1.
unsigned long long unsignedArgument(va_list& args, Length length) {
    switch (length) {
    case Length::Short:
        return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Length::Long:
        return va_arg(args, unsigned long);
    case Length::LongLong:
        return va_arg(args, unsigned long long);
    case Length::Default:
        break;
    }
    return va_arg(args, unsigned int);
}

// Walks the format once, copying plain text and parsing each conversion in the fixed order flags,
// width, precision, length, letter. The argument list is taken by reference because the helpers
// read from it too and each must go on where the last one stopped. A null format gives an empty
// string.
int formatInto(LPWSTR buffer, std::size_t count, LPCWSTR format, va_list& args) {
    if (!buffer || count == 0) {
        return 0;
    }
    BoundedOutput out(buffer, count);
    if (!format) {
        return out.finish();
    }
    const WCHAR* p = format;
    while (*p) {
        if (*p != u'%') {
            out.put(*p++);
            continue;
        }
        // Kept so that an unknown or unfinished conversion can be copied out from its '%' on.
        const WCHAR* start = p++;
        Spec spec;
        // Flags may come in any order and repeat. Leading zeros are used up here, so in "%05d" the
        // 0 is the flag and the width starts at 5.
        for (;; ++p) {
            if (*p == u'-') {
                spec.leftAlign = true;
            } else if (*p == u'0') {
                spec.zeroPad = true;
            } else if (*p == u'+' || *p == u' ' || *p == u'#') {
                // Accepted and ignored: the platform's programs do not use them.
            } else {
                break;
            }
        }
        if (*p == u'*') {
            int width = va_arg(args, int);
            // A negative width from the arguments means left alignment: -8 acts as the '-' flag
            // with a width of 8.
            if (width < 0) {
                spec.leftAlign = true;
                width = -width;
            }
            spec.width = static_cast<std::size_t>(width);
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                // Capping at each step keeps a long run of digits from overflowing, while the loop
                // still consumes the digits beyond the cap.
                spec.width =
                    std::min<std::size_t>(spec.width * 10 + static_cast<std::size_t>(*p - u'0'), 4096);
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                int precision = va_arg(args, int);
                // A negative precision from the arguments counts as none given, so the
                // conversion's default applies.
                spec.precision = precision < 0 ? -1 : precision;
                ++p;
            } else {
                // A point with no digits after it means a precision of 0, not the default.
                spec.precision = 0;
                while (*p >= u'0' && *p <= u'9') {
                    spec.precision = std::min(spec.precision * 10 + (*p - u'0'), 4096);
                    ++p;
                }
            }
        }
        Length length = Length::Default;
        if (*p == u'h') {
            length = Length::Short;
            ++p;
        } else if (*p == u'l') {
            length = Length::Long;
            ++p;
            if (*p == u'l') {
                length = Length::LongLong;
                ++p;
            }
        } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            length = Length::LongLong;
            p += 3;
        }
        WCHAR conversion = *p;
        if (conversion == 0) {
            // A lone '%' at the end is kept as written.
            out.put(std::u16string_view(start, static_cast<std::size_t>(p - start)));
            break;
        }
        // The step past the letter comes only after the check for the terminator; otherwise the
        // loop would run on beyond the end of the format.
        ++p;
        switch (conversion) {
        case u'd':
        case u'i': {
            long long value = signedArgument(args, length);
            // The negation is done in unsigned arithmetic, because the lowest long long has no
            // positive counterpart: -9223372036854775808 gives the magnitude 9223372036854775808.
            unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                     : static_cast<unsigned long long>(value);
            emitInteger(out, spec, value < 0, magnitude, 10, false);
            break;
        }
        case u'u':
            emitInteger(out, spec, false, unsignedArgument(args, length), 10, false);
            break;
        case u'x':
        case u'X':
            emitInteger(out, spec, false, unsignedArgument(args, length), 16, conversion == u'X');
            break;
        case u'c': {
            WCHAR c = static_cast<WCHAR>(va_arg(args, int));
            emitField(out, spec, u"", std::u16string_view(&c, 1), false);
            break;
        }
        case u's':
            emitString(out, spec, va_arg(args, LPCWSTR));
            break;
        case u'f':
            emitFloat(out, spec, va_arg(args, double));
            break;
        case u'%':
            out.put(u'%');
            break;
        default:
            // Unknown conversions are copied as written and take no argument.
            out.put(std::u16string_view(start, static_cast<std::size_t>(p - start)));
            break;
        }
    }
    return out.finish();
}

// wsprintf is told no buffer size, so this count, terminator included, stands in for one: at most
// 1023 units of text are written. The caller's buffer must hold whatever its format can produce up
// to that.
constexpr std::size_t kWsprintfLimit = 1024;

} // namespace

int lstrlen(LPCWSTR text) {
    return static_cast<int>(textOf(text).size());
}

// The destination must have room for the source and its terminator, as no size is known here. A
// null source writes an empty string.
LPWSTR lstrcpy(LPWSTR destination, LPCWSTR source) {
    if (!destination) {
        return nullptr;
    }
    std::u16string_view text = textOf(source);
    std::copy(text.begin(), text.end(), destination);
    destination[text.size()] = 0;
    return destination;
}

// The count includes the terminator: "device" with a count of 5 becomes "devi". A count of 0 or
// less writes nothing, not even a terminator.
LPWSTR lstrcpyn(LPWSTR destination, LPCWSTR source, int count) {
    if (!destination || count <= 0) {
        return destination;
    }
    std::u16string_view text = textOf(source);
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(count - 1));
    std::copy_n(text.begin(), length, destination);
    destination[length] = 0;
    return destination;
}

LPWSTR lstrcat(LPWSTR destination, LPCWSTR source) {
    if (!destination) {
        return nullptr;
    }
    lstrcpy(destination + lstrlen(destination), source);
    return destination;
}

int lstrcmp(LPCWSTR a, LPCWSTR b) {
    return compareUnits(textOf(a), textOf(b));
}

// Both sides are folded to lower case before comparing, so '_' (0x5F) sorts before the letters,
// which start at 0x61. Only the letters that platform::foldCase knows lose their case.
int lstrcmpi(LPCWSTR a, LPCWSTR b) {
    return compareUnits(platform::foldCase(textOf(a)), platform::foldCase(textOf(b)));
}

LPCWSTR wcsstr(LPCWSTR text, LPCWSTR part) {
    if (!text || !part) {
        return nullptr;
    }
    std::u16string_view haystack = textOf(text);
    // An empty part is found at 0, so the result is then the text itself.
    auto at = haystack.find(textOf(part));
    return at == std::u16string_view::npos ? nullptr : text + at;
}

LPCWSTR wcschr(LPCWSTR text, WCHAR c) {
    if (!text) {
        return nullptr;
    }
    std::u16string_view haystack = textOf(text);
    // The view ends before the terminator, so a search for 0 would find nothing; as in C, the
    // answer is the terminator's address.
    if (c == 0) {
        return text + haystack.size();
    }
    auto at = haystack.find(c);
    return at == std::u16string_view::npos ? nullptr : text + at;
}

LPCWSTR wcsrchr(LPCWSTR text, WCHAR c) {
    if (!text) {
        return nullptr;
    }
    std::u16string_view haystack = textOf(text);
    if (c == 0) {
        return text + haystack.size();
    }
    auto at = haystack.rfind(c);
    return at == std::u16string_view::npos ? nullptr : text + at;
}

// Each side is cut to at most count units before folding, and a shorter string ends at its
// terminator. With a count of 0 both sides are empty and compare equal.
int _wcsnicmp(LPCWSTR a, LPCWSTR b, std::size_t count) {
    std::u16string_view left = textOf(a);
    std::u16string_view right = textOf(b);
    return compareUnits(platform::foldCase(left.substr(0, std::min(count, left.size()))),
                        platform::foldCase(right.substr(0, std::min(count, right.size()))));
}

int _vsnwprintf(LPWSTR out, std::size_t count, LPCWSTR format, va_list args) {
    va_list copy;
    // Where va_list is an array type, the parameter is really a pointer and cannot bind to
    // formatInto's va_list reference; a local copy can. It also leaves the caller's list where it
    // was.
    va_copy(copy, args);
    int length = formatInto(out, count, format, copy);
    va_end(copy);
    return length;
}

int _snwprintf(LPWSTR out, std::size_t count, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int length = formatInto(out, count, format, args);
    va_end(args);
    return length;
}

int wsprintf(LPWSTR out, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int length = formatInto(out, kWsprintfLimit, format, args);
    va_end(args);
    return length;
}
