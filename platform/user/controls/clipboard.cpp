// The device clipboard: one piece of text, opened by one thread at a time.
#include <cstring>
#include <optional>
#include <string>

#include "kernel/kernel.h"
#include "kernel/machine_context.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;

namespace {

// The clipboard of the running machine: every boot starts with an empty one.
struct Clipboard {
    DWORD openThread = 0;
    HWND owner = nullptr;
    std::optional<std::u16string> text;
};

Clipboard& clipboard() {
    return kernel::currentContext().attachment<Clipboard>();
}

// The host side (tests, the console) has no thread of its own; it opens the clipboard as one.
constexpr DWORD kHostThread = 0xFFFFFFFF;

DWORD callerThread() {
    kernel::SimThread* self = kernel::Scheduler::current();
    return self ? self->id() : kHostThread;
}

bool openedByCaller() {
    DWORD self = callerThread();
    return clipboard().openThread == self;
}

} // namespace

BOOL OpenClipboard(HWND owner) {
    Clipboard& board = clipboard();
    DWORD self = callerThread();
    if (board.openThread != 0 && board.openThread != self) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    board.openThread = self;
    board.owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!openedByCaller()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard().openThread = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!openedByCaller()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard().text.reset();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!openedByCaller()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (format != CF_UNICODETEXT || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Clipboard& board = clipboard();
    board.text = std::u16string(static_cast<const char16_t*>(data));
    // The block was handed over; the clipboard keeps its own copy, valid until the next change.
    LocalFree(data);
    return const_cast<char16_t*>(board.text->c_str());
}

HANDLE GetClipboardData(UINT format) {
    if (!openedByCaller()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Clipboard& board = clipboard();
    if (format != CF_UNICODETEXT || !board.text) {
        return nullptr;
    }
    return const_cast<char16_t*>(board.text->c_str());
}

BOOL IsClipboardFormatAvailable(UINT format) {
    return format == CF_UNICODETEXT && clipboard().text ? TRUE : FALSE;
}
