// The 8-bit text conversions of the C library, for the device's Latin-1 code page.
#include "platform/strings.h"

// The whole text is checked before a byte is written, so a unit above 0xFF fails the call with the
// output untouched, even if it lies beyond count. With no output buffer the result is the length
// needed, without the terminator.
std::size_t wcstombs(char* out, LPCWSTR text, std::size_t count) {
    if (text == nullptr) {
        return static_cast<std::size_t>(-1);
    }
    std::size_t length = 0;
    for (; text[length] != 0; ++length) {
        if (text[length] > 0xFF) {
            return static_cast<std::size_t>(-1);
        }
    }
    if (out == nullptr) {
        return length;
    }
    std::size_t written = 0;
    for (; written < count && written < length; ++written) {
        out[written] = static_cast<char>(static_cast<unsigned char>(text[written]));
    }
    // The terminator is written only if there is room left: "abc" with a count of 3 fills the
    // buffer and stays unterminated.
    if (written < count) {
        out[written] = 0;
    }
    return written;
}

std::size_t mbstowcs(LPWSTR out, const char* text, std::size_t count) {
    if (text == nullptr) {
        return static_cast<std::size_t>(-1);
    }
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    if (out == nullptr) {
        return length;
    }
    std::size_t written = 0;
    for (; written < count && written < length; ++written) {
        // Going through unsigned char keeps bytes from 0x80 up positive where char is signed: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        out[written] = static_cast<WCHAR>(static_cast<unsigned char>(text[written]));
    }
    if (written < count) {
        out[written] = 0;
    }
    return written;
}
