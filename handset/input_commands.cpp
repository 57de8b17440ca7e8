// The stylus and the keys.
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

// Long enough for a tap-and-hold to be recognised.
constexpr std::uint64_t kHoldMs = 1000;
// The gap between the two taps of a double tap.
constexpr std::uint64_t kDoubleTapGapMs = 100;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// X is parsed before Y, so when both are bad only X is reported. Both share one limit: on a 240 by
// 320 screen it is 320, and X 300 is accepted although it lies beyond the screen's right edge.
platform::Result<ScreenPoint> pointArguments(const platform::Machine& machine, CommandArguments arguments) {
    const platform::MachineConfig& config = machine.config();
    // Points are checked against the larger side so that a turned screen takes them too; the
    // window system ignores a point outside the screen.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::max(config.screenWidth, config.screenHeight));
    auto x = numberArgument(arguments[0], "X", limit);
    if (!x) {
        return platform::Error{x.error()};
    }
    auto y = numberArgument(arguments[1], "Y", limit);
    if (!y) {
        return platform::Error{y.error()};
    }
    return ScreenPoint{static_cast<int>(*x), static_cast<int>(*y)};
}

// Both coordinates are parsed before the first step, so a bad argument sends nothing to the
// stylus. The steps then go out in list order at that one point, and the verb is printed once they
// have all been sent.
Outcome stylusSteps(CommandContext& context, CommandArguments arguments,
                    std::initializer_list<platform::StylusAction> steps, std::uint64_t pauseMs,
                    const char* verb) {
    auto point = pointArguments(context.machine, arguments);
    if (!point) {
        return Outcome::error(point.error());
    }
    for (platform::StylusAction step : steps) {
        context.machine.stylus(step, point->x, point->y);
        // The pause belongs after Down, so that device time passes while the stylus is still
        // pressed. With a pause of 0 the clock is not run here at all.
        if (step == platform::StylusAction::Down && pauseMs > 0) {
            context.machine.runFor(pauseMs);
        }
    }
    context.out << verb << ' ' << point->x << ' ' << point->y << '\n';
    return Outcome::done();
}

// The name is matched exactly, so "Up" does not find "up". The table's order is also the order of
// the names in the error of keyCommand.
struct KeyName {
    std::string_view name;
    UINT virtualKey;
};

constexpr KeyName kKeys[] = {
    {"up", VK_UP},       {"down", VK_DOWN},      {"left", VK_LEFT},
    {"right", VK_RIGHT}, {"enter", VK_RETURN},   {"escape", VK_ESCAPE},
    {"tab", VK_TAB},     {"backspace", VK_BACK}, {"space", VK_SPACE},
};

} // namespace

Outcome tapCommand(CommandContext& context, CommandArguments arguments) {
    using platform::StylusAction;
    return stylusSteps(context, arguments, {StylusAction::Down, StylusAction::Up}, 0, "tapped");
}

// Sends Down alone, so the stylus stays pressed after the command. A drag is built from this, then
// moves, then an up, each as a command of its own.
Outcome stylusDownCommand(CommandContext& context, CommandArguments arguments) {
    return stylusSteps(context, arguments, {platform::StylusAction::Down}, 0, "down");
}

Outcome stylusMoveCommand(CommandContext& context, CommandArguments arguments) {
    return stylusSteps(context, arguments, {platform::StylusAction::Move}, 0, "moved");
}

Outcome stylusUpCommand(CommandContext& context, CommandArguments arguments) {
    return stylusSteps(context, arguments, {platform::StylusAction::Up}, 0, "up");
}

// Down, 1000 ms of device time, then Up: stylusSteps puts the pause after Down.
Outcome holdCommand(CommandContext& context, CommandArguments arguments) {
    using platform::StylusAction;
    return stylusSteps(context, arguments, {StylusAction::Down, StylusAction::Up}, kHoldMs, "held");
}

// This does not go through stylusSteps, whose pause follows Down. Here the 100 ms must fall
// between the first Up and the second Down, or the result would be a long press rather than two
// taps.
Outcome doubleTapCommand(CommandContext& context, CommandArguments arguments) {
    auto point = pointArguments(context.machine, arguments);
    if (!point) {
        return Outcome::error(point.error());
    }
    using platform::StylusAction;
    context.machine.stylus(StylusAction::Down, point->x, point->y);
    context.machine.stylus(StylusAction::Up, point->x, point->y);
    context.machine.runFor(kDoubleTapGapMs);
    context.machine.stylus(StylusAction::Down, point->x, point->y);
    context.machine.stylus(StylusAction::Up, point->x, point->y);
    context.out << "double-tapped " << point->x << ' ' << point->y << '\n';
    return Outcome::done();
}

// The word is looked up before anything is pressed, so an unknown name only produces an error.
Outcome keyCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& name = arguments[0].text;
    for (const KeyName& key : kKeys) {
        if (key.name == name) {
            context.machine.key(key.virtualKey);
            context.out << "key " << name << '\n';
            return Outcome::done();
        }
    }
    std::string known;
    for (const KeyName& key : kKeys) {
        // The string is empty only before the first name, which keeps a leading space out: "up
        // down left ...".
        known += known.empty() ? "" : " ";
        known += key.name;
    }
    return Outcome::error("unknown key \"" + name + "\" (keys: " + known + ")");
}

// The argument is UTF-8; the machine gets it converted, while the reply quotes the original text.
Outcome typeCommand(CommandContext& context, CommandArguments arguments) {
    context.machine.typeText(platform::fromUtf8(arguments[0].text));
    context.out << "typed " << platform::quoted(arguments[0].text) << '\n';
    return Outcome::done();
}

} // namespace handset
