// Commands that inject faults into the running device: registry writes that fail, a storage with
// no room, programs that cannot be started. Each prints what it set; the fault lasts until it is
// turned off or the handset ends.
#include <limits>
#include <string>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "platform/host/faults.h"
#include "platform/host/utf.h"

namespace handset {

Outcome failRegistryWriteCommand(CommandContext& context, CommandArguments arguments) {
    auto count = numberArgument(arguments[0], "N", std::numeric_limits<int>::max());
    if (!count) {
        return Outcome::error(count.error());
    }
    bool set = false;
    context.machine.execute([&] { set = platform::faults::failRegistryWrites(static_cast<int>(*count)); });
    if (!set) {
        return Outcome::error("the handset has no registry store");
    }
    context.out << "failing " << *count << " registry writes\n";
    return Outcome::done();
}

Outcome failStartCommand(CommandContext& context, CommandArguments arguments) {
    bool fails = true;
    if (arguments.size() > 1) {
        auto on = switchArgument(arguments[1]);
        if (!on) {
            return Outcome::error(on.error());
        }
        fails = *on;
    }
    const std::u16string path = platform::fromUtf8(arguments[0].text);
    if (path.empty()) {
        return Outcome::error("PATH is empty");
    }
    context.machine.execute([&] { platform::faults::setStartFails(path, fails); });
    context.out << "fail start " << arguments[0].text << (fails ? " on" : " off") << '\n';
    return Outcome::done();
}

Outcome storageFullCommand(CommandContext& context, CommandArguments arguments) {
    auto full = switchArgument(arguments[0]);
    if (!full) {
        return Outcome::error(full.error());
    }
    bool set = false;
    context.machine.execute([&] { set = platform::faults::setStorageFull(*full); });
    if (!set) {
        return Outcome::error("the handset has no registry store or file system");
    }
    context.out << "storage full " << arguments[0].text << '\n';
    return Outcome::done();
}

} // namespace handset
