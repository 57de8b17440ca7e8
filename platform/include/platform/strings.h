// UTF-16 string helpers of the platform.
#pragma once

#include <cstdarg>
// The C library's wide-character functions are declared first, so that the standard library's own
// uses of them (std::stol on wide strings...) do not see the UTF-16 overloads below.
#include <cwchar>

#include "platform/types.h"

/// Length in UTF-16 units, without the terminator; 0 for a null pointer.
PLATFORM_API int lstrlen(LPCWSTR text);
PLATFORM_API LPWSTR lstrcpy(LPWSTR destination, LPCWSTR source);
/// Copies at most count - 1 units and always terminates (when count > 0).
PLATFORM_API LPWSTR lstrcpyn(LPWSTR destination, LPCWSTR source, int count);
PLATFORM_API LPWSTR lstrcat(LPWSTR destination, LPCWSTR source);
PLATFORM_API int lstrcmp(LPCWSTR a, LPCWSTR b);
/// Compares ignoring the case of ASCII and Latin-1 letters.
PLATFORM_API int lstrcmpi(LPCWSTR a, LPCWSTR b);
PLATFORM_API LPCWSTR wcsstr(LPCWSTR text, LPCWSTR part);
PLATFORM_API LPCWSTR wcschr(LPCWSTR text, WCHAR c);
PLATFORM_API LPCWSTR wcsrchr(LPCWSTR text, WCHAR c);
PLATFORM_API int _wcsnicmp(LPCWSTR a, LPCWSTR b, std::size_t count);

/// Formats into out, which holds count units; the result is always terminated and cut to fit.
/// Conversions: %d %i %u %x %X %c %s %ls %f with flags '-', '0', width and precision, and %%.
/// Returns the number of units written without the terminator.
PLATFORM_API int _snwprintf(LPWSTR out, std::size_t count, LPCWSTR format, ...);
PLATFORM_API int _vsnwprintf(LPWSTR out, std::size_t count, LPCWSTR format, va_list args);
/// As _snwprintf with the platform's limit of 1024 units for the output buffer.
PLATFORM_API int wsprintf(LPWSTR out, LPCWSTR format, ...);

// Dates in the device's one locale (English names), as the locale calls format them.
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

/// Formats the date of time (the current local date when null) by the picture format: "d", "dd"
/// day, "ddd", "dddd" weekday name, "M", "MM" month, "MMM", "MMMM" month name, "y", "yy", "yyyy"
/// year, text in single quotes as it stands, anything else copied. Without a picture, flags choose
/// the short ("M/d/yy") or long ("dddd, MMMM dd, yyyy") form. Writes at most size units with the
/// terminator and returns the units written with it; with size 0, the units needed. 0 when out is
/// too small (ERROR_INSUFFICIENT_BUFFER).
PLATFORM_API int GetDateFormat(DWORD locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out,
                               int size);
/// The C library's conversions between UTF-16 text and the device's 8-bit text, whose code page
/// holds the first 256 characters (Latin-1). wcstombs converts up to the terminator or count bytes
/// and terminates when there is room; a character outside the code page fails the call with
/// (size_t)-1. mbstowcs converts up to the terminator or count units. With a null destination both
/// return the length the conversion needs, without the terminator.
PLATFORM_API std::size_t wcstombs(char* out, LPCWSTR text, std::size_t count);
PLATFORM_API std::size_t mbstowcs(LPWSTR out, const char* text, std::size_t count);
