// Commands on the cellular network (operator, service, call forwarding, failures), on calls, and
// on the messenger's sign-in. Each checks its words first, then changes the device on its side and
// prints what it set or found.
#include <optional>
#include <string>

#include "device/network/cellular_network_model.h"
#include "handset/arguments.h"
#include "handset/handlers.h"
#include "platform/host/utf.h"
#include "platform/user.h"

namespace handset {

namespace {

using device::network::CellularNetworkModel;
using device::network::ForwardCondition;

// The messenger's menu command that signs in (or, while signed in, out), its class and title.
constexpr UINT kMessengerSignInCommand = 204;
constexpr const char16_t* kMessengerClass = u"MSIM_WNDCLASSNAME";
// This title picks out the sign-in dialog; the messenger's main window is found by its class
// alone.
constexpr const char16_t* kMessengerTitle = u"MSN Messenger";

// The words match exactly and in lower case. Any other word gives nullopt, which gsmServiceCommand
// turns into an error before it touches the network.
std::optional<platform::RadioService> serviceOfName(std::string_view name) {
    if (name == "on") {
        return platform::RadioService::On;
    }
    if (name == "none") {
        return platform::RadioService::NoNetwork;
    }
    if (name == "unavailable") {
        return platform::RadioService::Unavailable;
    }
    if (name == "flight") {
        return platform::RadioService::Flight;
    }
    return std::nullopt;
}

// A number is put in quotes and a missing one is the bare word off, so a number whose text is off
// still reads differently. expectForwardCommand builds its expected text in the same form, so the
// two must change together.
std::string numberText(const std::optional<std::u16string>& number) {
    return number ? platform::quoted(platform::toUtf8(*number)) : std::string("off");
}

/// Runs work with the machine's network on the device's side; an error when it has none.
template <typename Work> Outcome withNetwork(CommandContext& context, Work work) {
    CellularNetworkModel* network = device::network::networkOf(context.machine);
    if (!network) {
        return Outcome::error("the handset has no cellular network");
    }
    // The starting value is replaced by what work returns. The callers' lambdas capture their
    // locals by reference and the outcome is read right after, so execute has to finish the work
    // before it returns.
    Outcome outcome = Outcome::done();
    context.machine.execute([&] { outcome = work(*network); });
    return outcome;
}

platform::Result<ForwardCondition> conditionArgument(const Word& word) {
    if (auto condition = device::network::conditionOfName(word.text)) {
        return *condition;
    }
    return platform::Error{"expected all, busy, noanswer or unavailable: " + word.text};
}

} // namespace

Outcome gsmOperatorCommand(CommandContext& context, CommandArguments arguments) {
    platform::OperatorNames names;
    names.longName = platform::fromUtf8(arguments[0].text);
    // Without a second argument the short name is the first 15 UTF-16 units of the long one, or
    // the whole of a shorter name. Arguments go by position, so a numeric name can be given only
    // after a short name.
    names.shortName =
        arguments.size() > 1 ? platform::fromUtf8(arguments[1].text) : names.longName.substr(0, 15);
    names.numericName = arguments.size() > 2 ? platform::fromUtf8(arguments[2].text) : u"23499";
    return withNetwork(context, [&](CellularNetworkModel& network) {
        network.setOperator(names);
        context.out << "operator " << platform::quoted(arguments[0].text) << '\n';
        return Outcome::done();
    });
}

Outcome gsmServiceCommand(CommandContext& context, CommandArguments arguments) {
    auto service = serviceOfName(arguments[0].text);
    if (!service) {
        return Outcome::error("expected on, none, unavailable or flight: " + arguments[0].text);
    }
    return withNetwork(context, [&](CellularNetworkModel& network) {
        network.setService(*service);
        context.out << "service " << arguments[0].text << '\n';
        return Outcome::done();
    });
}

Outcome gsmForwardCommand(CommandContext& context, CommandArguments) {
    return withNetwork(context, [&](CellularNetworkModel& network) {
        // The order of this list is the order of the printed lines, one for each condition: its
        // name, then the quoted number or off.
        for (ForwardCondition condition : {ForwardCondition::Unconditional, ForwardCondition::Busy,
                                           ForwardCondition::NoAnswer, ForwardCondition::Unavailable}) {
            context.out << device::network::conditionName(condition) << ' '
                        << numberText(network.forwardingOf(condition)) << '\n';
        }
        return Outcome::done();
    });
}

Outcome gsmForwardSetCommand(CommandContext& context, CommandArguments arguments) {
    auto condition = conditionArgument(arguments[0]);
    if (!condition) {
        return Outcome::error(condition.error());
    }
    // The text is passed on as it stands, so the word off here sets a number reading off;
    // gsmForwardClearCommand is the way to remove a number.
    std::u16string number = platform::fromUtf8(arguments[1].text);
    return withNetwork(context, [&](CellularNetworkModel& network) {
        network.setForwarding(*condition, number);
        context.out << "forward " << arguments[0].text << ' ' << platform::quoted(arguments[1].text) << '\n';
        return Outcome::done();
    });
}

Outcome gsmForwardClearCommand(CommandContext& context, CommandArguments arguments) {
    // Stays empty when no condition is named, which below means clearing them all. A misspelt
    // condition returns an error first, so it cannot fall through to that.
    std::optional<ForwardCondition> only;
    if (!arguments.empty()) {
        auto condition = conditionArgument(arguments[0]);
        if (!condition) {
            return Outcome::error(condition.error());
        }
        only = *condition;
    }
    return withNetwork(context, [&](CellularNetworkModel& network) {
        if (only) {
            network.setForwarding(*only, std::nullopt);
            context.out << "forward " << arguments[0].text << " off\n";
        } else {
            network.clearForwarding();
            context.out << "forward off\n";
        }
        return Outcome::done();
    });
}

Outcome expectForwardCommand(CommandContext& context, CommandArguments arguments) {
    auto condition = conditionArgument(arguments[0]);
    if (!condition) {
        return Outcome::error(condition.error());
    }
    // An unquoted off means no forwarding, while a quoted "off" or any other word is a number: 123
    // becomes "123" with its quotes. The comparison below is between texts, so 0123 and 123
    // differ.
    std::string wanted = arguments[1].quoted || arguments[1].text != "off"
                             ? platform::quoted(arguments[1].text)
                             : std::string("off");
    return withNetwork(context, [&](CellularNetworkModel& network) {
        std::string found = numberText(network.forwardingOf(*condition));
        std::string name = device::network::conditionName(*condition);
        if (found != wanted) {
            return Outcome::expectFailed("forward " + name + " " + wanted, "forward " + name + " " + found);
        }
        context.out << "ok\n";
        return Outcome::done();
    });
}

Outcome gsmFailForwardCommand(CommandContext& context, CommandArguments arguments) {
    auto count = numberArgument(arguments[0], "N", 1000);
    if (!count) {
        return Outcome::error(count.error());
    }
    return withNetwork(context, [&](CellularNetworkModel& network) {
        network.failNextRequests(static_cast<int>(*count));
        context.out << "fail forward " << *count << '\n';
        return Outcome::done();
    });
}

Outcome callIncomingCommand(CommandContext& context, CommandArguments arguments) {
    std::u16string number = platform::fromUtf8(arguments[0].text);
    Outcome outcome = withNetwork(context, [&](CellularNetworkModel& network) {
        if (!network.incomingCall(number)) {
            return Outcome::error("a call is already there");
        }
        context.out << "call incoming " << platform::quoted(arguments[0].text) << '\n';
        return Outcome::done();
    });
    // Lets the device work off what the call set going before the next command looks at it. This
    // comes after withNetwork, once its work is over, and happens after an error as well.
    context.machine.runUntilIdle();
    return outcome;
}

Outcome callAnswerCommand(CommandContext& context, CommandArguments) {
    Outcome outcome = withNetwork(context, [&](CellularNetworkModel& network) {
        if (!network.answerCall()) {
            return Outcome::error("no call is ringing");
        }
        context.out << "call answered\n";
        return Outcome::done();
    });
    context.machine.runUntilIdle();
    return outcome;
}

Outcome callEndCommand(CommandContext& context, CommandArguments) {
    Outcome outcome = withNetwork(context, [&](CellularNetworkModel& network) {
        if (!network.endCall()) {
            return Outcome::error("there is no call");
        }
        context.out << "call ended\n";
        return Outcome::done();
    });
    context.machine.runUntilIdle();
    return outcome;
}

Outcome messengerSignCommand(CommandContext& context, CommandArguments arguments) {
    bool signIn = arguments[0].text == "signin";
    if (!signIn && arguments[0].text != "signout") {
        return Outcome::error("expected signin or signout: " + arguments[0].text);
    }
    HWND messenger = context.machine.findWindow(kMessengerClass, std::nullopt);
    if (!messenger) {
        return Outcome::error("the messenger is not running");
    }
    bool signedIn = false;
    // A child window inside the main window is taken as the sign of being signed in. GetWindow
    // acts on the device's windows, so it is called within execute.
    context.machine.execute([&] { signedIn = GetWindow(messenger, GW_CHILD) != nullptr; });
    // The same menu command serves both directions, so sending it in the wrong state would do the
    // opposite of what was asked: signin while signed in would sign out.
    if (signedIn == signIn) {
        return Outcome::error(signIn ? "the messenger is signed in already"
                                     : "the messenger is not signed in");
    }
    // The user chooses Sign In (or Sign Out) from the messenger's menu, and confirms its sign-in
    // dialog.
    context.machine.post(messenger, WM_COMMAND, kMessengerSignInCommand, 0);
    // The command is only posted, so the device has to run before the dialog can exist and be
    // searched for.
    context.machine.runUntilIdle();
    if (signIn) {
        HWND dialog = context.machine.findWindow(u"Dialog", std::u16string_view(kMessengerTitle));
        if (!dialog) {
            return Outcome::error("the messenger did not open its sign-in dialog");
        }
        // Posts what a press of the OK button would send, then runs the device so that the dialog
        // handles it before the result is printed. Signing out skips this step.
        context.machine.post(dialog, WM_COMMAND, IDOK, 0);
        context.machine.runUntilIdle();
    }
    context.out << "messenger " << arguments[0].text << '\n';
    return Outcome::done();
}

} // namespace handset
