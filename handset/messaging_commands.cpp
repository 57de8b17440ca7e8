// Text messages into the Inbox, and the contacts database printed.
#include <iomanip>
#include <sstream>

#include "device/programs/contacts.h"
#include "device/programs/programs.h"
#include "handset/handlers.h"
#include "platform/errors.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"

namespace handset {

// Reads two arguments without checking their number, so the caller must have made sure that both
// the sender and the text are there.
Outcome smsCommand(CommandContext& context, CommandArguments arguments) {
    std::u16string from = platform::fromUtf8(arguments[0].text);
    std::u16string text = platform::fromUtf8(arguments[1].text);
    LONG stored = ERROR_SUCCESS;
    context.machine.execute([&] { stored = device::programs::storeTextMessage(from, text); });
    if (stored != ERROR_SUCCESS) {
        return Outcome::error("sms: the Inbox cannot keep the message (error " + std::to_string(stored) +
                              ")");
    }
    // The Inbox opens the new message, as the handset's new-message notice does when tapped.
    auto pid = context.machine.launch(device::programs::kInboxProgram, u"-open");
    // The message is already stored at this point, so a failed launch reports an error but leaves
    // the message in place.
    if (!pid) {
        return Outcome::error("sms: " + pid.error());
    }
    // Lets the device run on, so that the program just launched has time to act before the next
    // console command.
    context.machine.runFor(500);
    context.out << "delivered " << platform::quoted(arguments[0].text) << '\n';
    return Outcome::done();
}

Outcome contactsCommand(CommandContext& context, CommandArguments) {
    std::vector<device::programs::ContactRecord> records;
    context.machine.execute([&] { records = device::programs::readContacts(); });
    for (const auto& record : records) {
        // Each line is built in a stream of its own, so the hexadecimal, uppercase and fill
        // settings do not stick to context.out.
        std::ostringstream line;
        line << "contact " << record.oid;
        for (const auto& property : record.properties) {
            // The width applies to one output only and is therefore set for each property: an id
            // of 0x1F prints as 0x0000001F.
            line << " 0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << property.id
                 << std::dec << ' ' << platform::quoted(platform::toUtf8(property.text));
        }
        context.out << line.str() << '\n';
    }
    context.out << records.size() << (records.size() == 1 ? " contact" : " contacts") << '\n';
    return Outcome::done();
}

} // namespace handset
