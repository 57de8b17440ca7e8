// Commands on the simulated hardware: battery and power, memory and storage, clock alarms, the
// data connections and the messenger's saved sign-in. Each checks all its words first, changes the
// model on the device's side, and prints what it set.
#include <optional>
#include <string>
#include <string_view>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "platform/errors.h"
#include "platform/host/device_settings.h"
#include "platform/host/hardware.h"
#include "platform/host/storage.h"
#include "platform/power.h"

namespace handset {

namespace {

using platform::hardware::ConnectionKind;
using platform::hardware::ConnectionPhase;

/// A TOTAL FREE pair, FREE being no more than TOTAL.
struct Figures {
    // Kept at 64 bits so that one parser serves both users; memoryCommand narrows the figures
    // after limiting them to 32 bits.
    std::uint64_t total;
    std::uint64_t free;
};
// Checks both words against the same limit and then against each other. Equal figures pass, so `0
// 0` and `64 64` are accepted, while `64 65` is refused with both words quoted.
platform::Result<Figures> figureArguments(CommandArguments arguments, std::uint64_t max) {
    auto total = numberArgument(arguments[0], "TOTAL", max);
    if (!total) {
        return platform::Error{total.error()};
    }
    auto free = numberArgument(arguments[1], "FREE", max);
    if (!free) {
        return platform::Error{free.error()};
    }
    if (*free > *total) {
        return platform::Error{"FREE is more than TOTAL: " + arguments[1].text + " > " + arguments[0].text};
    }
    return Figures{*total, *free};
}

// Turns the word into a phase first, so an unknown word returns before the device is touched. The
// kind picks the connection to change, and the name is used only in the output.
Outcome connectionCommand(CommandContext& context, const Word& word, ConnectionKind kind,
                          std::string_view name) {
    // Stays empty for `down`, which has no phase of its own: the connection is then removed
    // instead of being set to some idle state.
    std::optional<ConnectionPhase> phase;
    if (word.text == "up") {
        phase = ConnectionPhase::Connected;
    } else if (word.text == "dialing") {
        phase = ConnectionPhase::Dialling;
    } else if (word.text == "noaddress") {
        phase = ConnectionPhase::ConnectedWithoutAddress;
    } else if (word.text != "down") {
        return Outcome::error("expected up, noaddress, dialing or down: " + word.text);
    }
    context.machine.execute([&] {
        platform::hardware::HardwareModel& model = platform::hardware::hardware();
        if (phase) {
            model.setConnection(kind, *phase);
        } else {
            model.removeConnection(kind);
        }
    });
    context.out << name << ' ' << word.text;
    // An empty phase never equals Connected, so `down` needs no test of its own. `noaddress` is a
    // different phase and prints no address either.
    if (phase == ConnectionPhase::Connected) {
        context.out << ' ' << platform::hardware::dottedAddress(platform::hardware::profileOf(kind).address);
    }
    context.out << '\n';
    return Outcome::done();
}

} // namespace

Outcome powerBatteryCommand(CommandContext& context, CommandArguments arguments) {
    // The unknown marker is 255, outside the 0 to 100 that a typed number may have, so one byte
    // can carry both meanings through to the output below.
    BYTE percent = BATTERY_PERCENTAGE_UNKNOWN;
    if (arguments[0].text != "unknown") {
        auto number = numberArgument(arguments[0], "PERCENT", 100);
        if (!number) {
            return Outcome::error(number.error());
        }
        percent = static_cast<BYTE>(*number);
    }
    context.machine.execute([&] { platform::hardware::hardware().setBatteryPercent(percent); });
    if (percent == BATTERY_PERCENTAGE_UNKNOWN) {
        context.out << "battery unknown (255)\n";
    } else {
        // A BYTE would be streamed as a character, so 65 would appear as the letter A without the
        // conversion to int.
        context.out << "battery " << int{percent} << "%\n";
    }
    return Outcome::done();
}

Outcome powerFlagCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& word = arguments[0].text;
    std::optional<BYTE> flag;
    // Charging is kept apart from the fixed flags because its value depends on the flag the model
    // holds at that time, which is read inside execute.
    bool charging = false;
    if (word == "high") {
        flag = BATTERY_FLAG_HIGH;
    } else if (word == "low") {
        flag = BATTERY_FLAG_LOW;
    } else if (word == "critical") {
        flag = BATTERY_FLAG_CRITICAL;
    } else if (word == "none" || word == "unknown") {
        flag = BATTERY_FLAG_UNKNOWN;
    } else if (word == "charging") {
        // The first character alone picks the numeric form. `12x` therefore goes to the number
        // parser, while a misspelt word gets the list of known words.
        charging = true;
    } else if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        auto number = numberArgument(arguments[0], "FLAG", 255);
        if (!number) {
            return Outcome::error(number.error());
        }
        flag = static_cast<BYTE>(*number);
    } else {
        return Outcome::error("unknown battery flag: " + word +
                              " (high, low, critical, charging, none or a number)");
    }
    // Declared outside the lambda because the combined value is worked out on the device's side
    // and printed afterwards.
    BYTE result = 0;
    context.machine.execute([&] {
        platform::hardware::HardwareModel& model = platform::hardware::hardware();
        if (charging) {
            // Charging adds its bit to the level the flag gives; an unknown flag has no level.
            const BYTE current = model.power().batteryFlag;
            // With the low flag, 2, this gives 2 | 8 = 10. Adding the bit to the unknown flag,
            // 255, would leave 255 and the charging would not show, so that case becomes plain 8.
            // Repeating `charging` changes nothing more.
            result = current == BATTERY_FLAG_UNKNOWN ? BATTERY_FLAG_CHARGING
                                                     : static_cast<BYTE>(current | BATTERY_FLAG_CHARGING);
        } else {
            // The flag has a value here: each accepted word other than `charging` sets it, and the
            // others have already returned.
            result = *flag;
        }
        model.setBatteryFlag(result);
    });
    context.out << "battery flag " << int{result} << '\n';
    return Outcome::done();
}

Outcome powerAcCommand(CommandContext& context, CommandArguments arguments) {
    auto online = switchArgument(arguments[0]);
    if (!online) {
        return Outcome::error(online.error());
    }
    context.machine.execute([&] { platform::hardware::hardware().setAcLine(*online); });
    context.out << "ac " << arguments[0].text << '\n';
    return Outcome::done();
}

Outcome memoryCommand(CommandContext& context, CommandArguments arguments) {
    // The limit is the largest 32-bit value, which makes the two narrowing casts below lossless.
    auto figures = figureArguments(arguments, 0xFFFFFFFFu);
    if (!figures) {
        return Outcome::error(figures.error());
    }
    context.machine.execute([&] {
        platform::hardware::hardware().setMemory(static_cast<std::uint32_t>(figures->total),
                                                 static_cast<std::uint32_t>(figures->free));
    });
    context.out << "memory " << figures->total << ' ' << figures->free << '\n';
    return Outcome::done();
}

Outcome storageCommand(CommandContext& context, CommandArguments arguments) {
    auto figures = figureArguments(arguments, UINT64_MAX);
    if (!figures) {
        return Outcome::error(figures.error());
    }
    bool set = false;
    // The flag is captured by reference and read straight after, so execute has to finish the
    // lambda before it returns. The same holds for the status values of the commands below.
    context.machine.execute([&] { set = platform::files::setStorage(figures->total, figures->free); });
    if (!set) {
        return Outcome::error("the handset has no file system");
    }
    context.out << "storage " << figures->total << ' ' << figures->free << '\n';
    return Outcome::done();
}

Outcome alarmCommand(CommandContext& context, CommandArguments arguments) {
    // Alarms count from zero, so the highest number accepted is one less than their count.
    auto index = numberArgument(arguments[0], "N", platform::hardware::kClockAlarmCount - 1);
    if (!index) {
        return Outcome::error(index.error());
    }
    auto on = switchArgument(arguments[1]);
    if (!on) {
        return Outcome::error(on.error());
    }
    LONG status = ERROR_SUCCESS;
    context.machine.execute(
        [&] { status = platform::hardware::setClockAlarm(static_cast<int>(*index), *on); });
    // Both words were valid by now; a nonzero status means the device's side refused the change,
    // and its number is passed on in the message.
    if (status != ERROR_SUCCESS) {
        return Outcome::error("cannot set alarm " + arguments[0].text + " (error " + std::to_string(status) +
                              ")");
    }
    context.out << "alarm " << *index << ' ' << arguments[1].text << '\n';
    return Outcome::done();
}

// Shares its words, device change and output with desktopCommand; the connection kind and the
// printed name are all that differ.
Outcome gprsCommand(CommandContext& context, CommandArguments arguments) {
    return connectionCommand(context, arguments[0], ConnectionKind::Cellular, "gprs");
}

Outcome desktopCommand(CommandContext& context, CommandArguments arguments) {
    return connectionCommand(context, arguments[0], ConnectionKind::Desktop, "desktop");
}

Outcome messengerCredentialsCommand(CommandContext& context, CommandArguments arguments) {
    auto saved = switchArgument(arguments[0]);
    if (!saved) {
        return Outcome::error(saved.error());
    }
    LONG status = ERROR_SUCCESS;
    // The lambda returns its outcome through the captured status, and the confirmation is printed
    // only when that is still ERROR_SUCCESS.
    context.machine.execute([&] { status = platform::hardware::setMessengerCredentials(*saved); });
    if (status != ERROR_SUCCESS) {
        return Outcome::error("cannot change the messenger credentials (error " + std::to_string(status) +
                              ")");
    }
    context.out << "messenger credentials " << arguments[0].text << '\n';
    return Outcome::done();
}

} // namespace handset
