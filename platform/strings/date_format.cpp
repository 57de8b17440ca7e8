// GetDateFormat for the device's one locale.
#include <array>
#include <string>

#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/strings.h"

namespace {

// Indexed by wDayOfWeek, where 0 is Sunday, so the order of the names must not change.
constexpr std::array<const char16_t*, 7> kDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                   u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<const char16_t*, 12> kMonthNames{u"January",   u"February", u"March",    u"April",
                                                      u"May",       u"June",     u"July",     u"August",
                                                      u"September", u"October",  u"November", u"December"};

// Digits are taken from the low end and put in front, then zeros fill up to minimumDigits:
// number(7, 2) gives "07". The loop runs once even for 0, so 0 gives "0" and not an empty string.
// A longer value is not cut.
std::u16string number(int value, int minimumDigits) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (static_cast<int>(digits.size()) < minimumDigits) {
        digits.insert(digits.begin(), u'0');
    }
    return digits;
}

std::u16string name(const char16_t* full, bool abbreviated) {
    std::u16string text(full);
    return abbreviated ? text.substr(0, 3) : text;
}

// One run of a picture letter ("ddd", "MM", ...) as text.
std::u16string field(char16_t letter, int count, const SYSTEMTIME& time) {
    switch (letter) {
    case u'd':
        if (count <= 2) {
            return number(time.wDay, count);
        }
        // Three letters give the short name and four or more the full one. The name comes from
        // wDayOfWeek alone and is not checked against the date; the remainder keeps the index
        // inside the table.
        return name(kDayNames[time.wDayOfWeek % 7], count == 3);
    case u'M':
        if (count <= 2) {
            return number(time.wMonth, count);
        }
        // Months count from 1 and the table from 0. Adding 11 instead of subtracting 1 keeps the
        // value from going negative: 1 gives 12 % 12 = 0, January, and 12 gives 23 % 12 = 11,
        // December.
        return name(kMonthNames[(time.wMonth + 11) % 12], count == 3);
    default: // 'y'
        if (count <= 2) {
            // For 2005 the remainder is 5, so "y" gives "5" and "yy" gives "05".
            return number(time.wYear % 100, count);
        }
        return number(time.wYear, 4);
    }
}

std::u16string formatDate(std::u16string_view picture, const SYSTEMTIME& time) {
    std::u16string out;
    for (std::size_t i = 0; i < picture.size();) {
        char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text is copied without its quotes, so letters in it are not taken as picture
            // letters. An unclosed quote runs to the end of the picture; i then lands one past the
            // size, which the loop's condition allows for.
            std::size_t end = picture.find(u'\'', i + 1);
            if (end == std::u16string_view::npos) {
                end = picture.size();
            }
            out += picture.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'd' || c == u'M' || c == u'y') {
            std::size_t run = i;
            while (run < picture.size() && picture[run] == c) {
                ++run;
            }
            out += field(c, static_cast<int>(run - i), time);
            i = run;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

int GetDateFormat(DWORD, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int size) {
    if (size < 0 || (size > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SYSTEMTIME now{};
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    // The flags matter only when no picture is given.
    std::u16string_view picture = format                         ? std::u16string_view(format)
                                  : (flags & DATE_LONGDATE) != 0 ? u"dddd, MMMM dd, yyyy"
                                                                 : u"M/d/yy";
    std::u16string text = formatDate(picture, *time);
    // The count includes the terminator, both in the size query below and in the final result. A
    // buffer that is too small is left untouched.
    int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) {
        return needed;
    }
    if (needed > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(out, text.size());
    out[text.size()] = 0;
    return needed;
}
