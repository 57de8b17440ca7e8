// Commands on windows, messages, buttons and the event log.
#include <algorithm>
#include <optional>
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/message_table.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

std::string noWindowOf(const WindowTarget& target) {
    return "no window of " + target.describe();
}

Outcome windowNotFound(const WindowTarget& target) {
    return Outcome::error(noWindowOf(target));
}

bool windowExists(const platform::Machine& machine, HWND window) {
    const auto windows = machine.topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto& info) { return info.window == window; });
}

struct MessageArguments {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    /// The text lParam points to, for a WM_SETTEXT sent with one.
    std::optional<std::u16string> text;
};

enum class Delivery { Post, Send };

std::string pointerMessageRefusal(UINT message, Delivery delivery) {
    std::string what = pointerRefusal(message, 0, 0).value_or(messageName(message));
    if (message == WM_SETTEXT) {
        what += delivery == Delivery::Send
                    ? " (send CLASS WM_SETTEXT \"TEXT\" sends a text)"
                    : " (send CLASS WM_SETTEXT \"TEXT\" sends a text; a text cannot be posted)";
    }
    return what;
}

/// MSG [WPARAM [LPARAM]] after the class word; for a send of WM_SETTEXT, MSG "TEXT". A message
/// known to carry a pointer is refused unless its pointers are null where that is allowed.
platform::Result<MessageArguments> messageArguments(CommandArguments arguments, Delivery delivery) {
    MessageArguments parsed;
    auto message = messageArgument(arguments[1]);
    if (!message) {
        return platform::Error{message.error()};
    }
    parsed.message = *message;
    if (parsed.message == WM_SETTEXT && delivery == Delivery::Send && arguments.size() == 3) {
        parsed.text = platform::fromUtf8(arguments[2].text);
        return parsed;
    }
    // A pointer that is never null is refused whatever the words after MSG are.
    if (pointerUse(parsed.message) == PointerUse::LParam) {
        return platform::Error{pointerMessageRefusal(parsed.message, delivery)};
    }
    if (arguments.size() > 2) {
        auto wParam = parameterArgument(arguments[2], "WPARAM");
        if (!wParam) {
            return platform::Error{wParam.error()};
        }
        parsed.wParam = *wParam;
    }
    if (arguments.size() > 3) {
        auto lParam = parameterArgument(arguments[3], "LPARAM");
        if (!lParam) {
            return platform::Error{lParam.error()};
        }
        parsed.lParam = static_cast<LPARAM>(*lParam);
    }
    if (auto refusal = pointerRefusal(parsed.message, parsed.wParam, parsed.lParam)) {
        return platform::Error{*refusal};
    }
    return parsed;
}

struct AddressedMessage {
    HWND window = nullptr;
    MessageArguments message;
};

/// CLASS MSG [WPARAM [LPARAM]]: the message and the window it goes to.
platform::Result<AddressedMessage> addressedMessage(const platform::Machine& machine,
                                                    CommandArguments arguments, Delivery delivery) {
    auto message = messageArguments(arguments, delivery);
    if (!message) {
        return platform::Error{message.error()};
    }
    const WindowTarget target = windowTarget(arguments.first(1));
    const HWND window = target.find(machine);
    if (window == nullptr) {
        return platform::Error{noWindowOf(target)};
    }
    return AddressedMessage{window, *message};
}

} // namespace

Outcome closeCommand(CommandContext& context, CommandArguments arguments) {
    const WindowTarget target = windowTarget(arguments);
    const HWND window = target.find(context.machine);
    if (window == nullptr) {
        return windowNotFound(target);
    }
    auto result = context.machine.send(window, WM_CLOSE, 0, 0);
    // A window that closes may be gone before its answer is seen; that is the close succeeding.
    // One that is still there without answering is busy with the close, typically asking the user
    // a question first, which the script answers next.
    if (!result && windowExists(context.machine, window)) {
        context.out << "close pending " << formatWindowHandle(window) << '\n';
        return Outcome::done();
    }
    context.out << "closed " << formatWindowHandle(window) << '\n';
    return Outcome::done();
}

Outcome postCommand(CommandContext& context, CommandArguments arguments) {
    auto addressed = addressedMessage(context.machine, arguments, Delivery::Post);
    if (!addressed) {
        return Outcome::error(addressed.error());
    }
    const HWND window = addressed->window;
    const MessageArguments& message = addressed->message;
    if (!context.machine.post(window, message.message, message.wParam, message.lParam)) {
        return Outcome::error("post to " + formatWindowHandle(window) + " failed");
    }
    context.out << "posted " << formatWindowHandle(window) << '\n';
    return Outcome::done();
}

Outcome sendCommand(CommandContext& context, CommandArguments arguments) {
    auto addressed = addressedMessage(context.machine, arguments, Delivery::Send);
    if (!addressed) {
        return Outcome::error(addressed.error());
    }
    const HWND window = addressed->window;
    const MessageArguments& message = addressed->message;
    auto result = message.text
                      ? context.machine.sendText(window, message.message, message.wParam, *message.text)
                      : context.machine.send(window, message.message, message.wParam, message.lParam);
    if (!result) {
        return Outcome::error("send: " + result.error());
    }
    context.out << "result " << *result << '\n';
    return Outcome::done();
}

Outcome windowsCommand(CommandContext& context, CommandArguments) {
    const auto windows = context.machine.topLevelWindows();
    for (const auto& info : windows) {
        context.out << formatWindowHandle(info.window) << ' ' << platform::toUtf8(info.className) << ' '
                    << platform::quoted(platform::toUtf8(info.title)) << ' ' << info.rect.left << ','
                    << info.rect.top << ',' << (info.rect.right - info.rect.left) << ','
                    << (info.rect.bottom - info.rect.top) << ' ' << (info.visible ? "visible" : "hidden")
                    << ' ' << info.pid << '\n';
    }
    if (windows.empty()) {
        context.out << "no windows\n";
    }
    return Outcome::done();
}

Outcome buttonCommand(CommandContext& context, CommandArguments arguments) {
    auto status = context.machine.clickButton(platform::fromUtf8(arguments[0].text));
    if (!status) {
        return Outcome::error("button " + platform::quoted(arguments[0].text) + ": " + status.error());
    }
    context.out << "clicked " << platform::quoted(arguments[0].text) << '\n';
    return Outcome::done();
}

Outcome eventsCommand(CommandContext& context, CommandArguments arguments) {
    std::uint64_t count = UINT64_MAX;
    if (!arguments.empty()) {
        auto number = numberArgument(arguments[0], "N");
        if (!number) {
            return Outcome::error(number.error());
        }
        count = *number;
    }
    // The log is locked on its own, so a real-time device goes on adding lines meanwhile.
    const auto entries = context.machine.events().lastEntries(static_cast<std::size_t>(count));
    for (const auto& entry : entries) {
        context.out << '[' << entry.timeMs << "] " << entry.text << '\n';
    }
    if (entries.empty()) {
        context.out << "no events\n";
    }
    return Outcome::done();
}

} // namespace handset
