// Small helpers that the common controls share for unpacking messages and answering them.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/types.h"

namespace platform::user {

inline std::u16string_view textView(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

/// Copies text into a caller's buffer of maxCount characters, always terminated; returns the
/// number of characters copied.
inline int copyOut(std::u16string_view text, LPWSTR out, int maxCount) {
    if (!out || maxCount <= 0) {
        return 0;
    }
    int count = std::min(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return count;
}

/// The point packed into a mouse message's lParam, with signed coordinates.
inline POINT pointOf(LPARAM lParam) {
    return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

inline LRESULT fromBool(bool value) {
    return value ? TRUE : FALSE;
}

} // namespace platform::user
