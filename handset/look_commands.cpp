// Looking inside windows: the child windows of a top-level window, the focus, a control's text,
// the message box on the screen, and what a sent message returned.
#include <sstream>
#include <string>
#include <vector>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/numbers.h"
#include "handset/window_text.h"
#include "platform/host/utf.h"
#include "platform/platform.h"

namespace handset {

namespace {

// Window text is UTF-16, while the console prints UTF-8; the quotes keep spaces and empty text
// visible.
std::string quotedText(const std::u16string& text) {
    return platform::quoted(platform::toUtf8(text));
}

/// HWND CLASS ID "TEXT" X,Y,W,H visible|hidden, the rectangle in screen coordinates.
std::string describeChild(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return formatWindowHandle(window) + ' ' + platform::toUtf8(classOf(window)) + ' ' +
           std::to_string(GetDlgCtrlID(window)) + ' ' + quotedText(textOf(window)) + ' ' +
           formatRectangle(rect) + ' ' + (IsWindowVisible(window) ? "visible" : "hidden");
}

// Walks depth first: a child's line is followed by those of its own descendants, then by its next
// sibling. The lines carry no indentation, so the nesting shows only in their order. It calls the
// window functions directly and so must run inside Machine::execute.
void listChildren(HWND parent, std::vector<std::string>& lines) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        lines.push_back(describeChild(child));
        listChildren(child, lines);
    }
}

/// The control's id, class and text, or that there is none.
std::string describeFocus(HWND focus) {
    if (focus == nullptr) {
        return "no window has the focus";
    }
    return "the focus on control " + std::to_string(GetDlgCtrlID(focus)) + ' ' +
           platform::toUtf8(classOf(focus)) + ' ' + quotedText(textOf(focus));
}

// The shared reply of the expect commands when they hold.
Outcome passed(CommandContext& context) {
    context.out << "ok\n";
    return Outcome::done();
}

} // namespace

Outcome childrenCommand(CommandContext& context, CommandArguments arguments) {
    const WindowTarget target = windowTarget(arguments);
    const HWND window = target.find(context.machine);
    if (window == nullptr) {
        return Outcome::error("no window of " + target.describe());
    }
    std::vector<std::string> lines;
    // The lines are collected inside execute and printed after it, so no output is written while
    // the machine is running the walk.
    context.machine.execute([&] { listChildren(window, lines); });
    for (const std::string& line : lines) {
        context.out << line << '\n';
    }
    if (lines.empty()) {
        context.out << "no children\n";
    }
    return Outcome::done();
}

// The ID is limited to 0xFFFF, the 16 bits in which window messages carry a control id.
Outcome expectFocusCommand(CommandContext& context, CommandArguments arguments) {
    auto id = numberArgument(arguments[0], "ID", 0xFFFF);
    if (!id) {
        return Outcome::error(id.error());
    }
    bool matches = false;
    std::string found;
    // The comparison and the description are taken in one execute call, so a failure reports the
    // same focus that was compared.
    context.machine.execute([&] {
        HWND focus = GetFocus();
        matches = focus != nullptr && GetDlgCtrlID(focus) == static_cast<int>(*id);
        found = describeFocus(focus);
    });
    if (matches) {
        return passed(context);
    }
    return Outcome::expectFailed("the focus on control " + std::to_string(*id), found);
}

Outcome expectTextCommand(CommandContext& context, CommandArguments arguments) {
    auto id = numberArgument(arguments[0], "ID", 0xFFFF);
    if (!id) {
        return Outcome::error(id.error());
    }
    const std::u16string wanted = platform::fromUtf8(arguments[1].text);
    // Stays empty when there is no foreground window or no such control, which keeps that case
    // apart from a control whose text is empty: expecting "" fails for a missing control and
    // passes for a blank one.
    std::optional<std::u16string> text;
    context.machine.execute([&] {
        HWND foreground = GetForegroundWindow();
        HWND control = foreground ? findControl(foreground, static_cast<int>(*id)) : nullptr;
        if (control) {
            text = textOf(control);
        }
    });
    if (text && *text == wanted) {
        return passed(context);
    }
    return Outcome::expectFailed(
        "control " + std::to_string(*id) + " showing " + platform::quoted(arguments[1].text),
        text ? quotedText(*text) : "no control " + std::to_string(*id) + " in the foreground window");
}

// One box must match in both title and text. The boxes passed over on the way are gathered in
// `shown`, so a failure lists them all, parted by "; ".
Outcome expectMessageBoxCommand(CommandContext& context, CommandArguments arguments) {
    const std::u16string title = platform::fromUtf8(arguments[0].text);
    const std::u16string text = platform::fromUtf8(arguments[1].text);
    std::string shown;
    for (const auto& box : shownMessageBoxes(context.machine)) {
        if (box.title == title && box.text == text) {
            return passed(context);
        }
        shown += (shown.empty() ? "" : "; ") + quotedText(box.title) + ' ' + quotedText(box.text);
    }
    return Outcome::expectFailed("a message box " + platform::quoted(arguments[0].text) + ' ' +
                                     platform::quoted(arguments[1].text),
                                 shown.empty() ? "no message box" : shown);
}

// Checks a message's result by running sendCommand with its output caught in a string and
// comparing the first line of that output.
Outcome expectSendCommand(CommandContext& context, CommandArguments arguments) {
    // CLASS MSG [WPARAM [LPARAM]] result N: the last two words are the result wanted.
    const std::size_t count = arguments.size();
    // Four words are the least that fit: CLASS MSG result N. The word before the last must be a
    // bare result; a quoted "result" is not taken as the keyword.
    if (count < 4 || arguments[count - 2].quoted || arguments[count - 2].text != "result") {
        return Outcome::error("usage: expect send CLASS MSG [WPARAM [LPARAM]] result N");
    }
    auto wanted = parseSigned(arguments[count - 1].text, INTPTR_MIN, INTPTR_MAX);
    if (!wanted) {
        return Outcome::error("N: " + wanted.error());
    }
    // The message goes exactly as `send` sends it; its answer is read from what `send` prints.
    std::ostringstream sent;
    // The same machine and session are used, and only the output stream differs, so the text goes
    // to the string and not to the console. With CLASS MSG 1 result 0 the count is 5, and first(3)
    // passes on CLASS MSG 1.
    CommandContext sending{context.machine, sent, context.session};
    Outcome outcome = sendCommand(sending, arguments.first(count - 2));
    // A send that did not finish is returned as it is, so its own error is shown rather than a
    // failed expectation.
    if (outcome.kind != Outcome::Kind::Done) {
        return outcome;
    }
    // Without a newline find gives npos, and substr then keeps the whole text.
    const std::string answer = sent.str().substr(0, sent.str().find('\n'));
    // This depends on the exact form "result N" that sendCommand prints; changing that form there
    // would break each such expectation.
    if (answer == "result " + std::to_string(*wanted)) {
        return passed(context);
    }
    return Outcome::expectFailed("result " + std::to_string(*wanted), answer);
}

} // namespace handset
