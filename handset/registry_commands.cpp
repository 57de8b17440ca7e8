// The `reg` commands: read, write, delete and list registry values through the public API.
#include "handset/handlers.h"
#include "handset/registry_access.h"
#include "platform/host/utf.h"

namespace handset {

namespace {

// Gives one value as `NAME TYPE DATA`, shared by the set and list commands so both show values
// alike, for example `Volume REG_DWORD 0x0000001F (31)`.
std::string listLine(const std::u16string& name, const RegValue& value) {
    return formatValueName(name) + ' ' + formatValue(value);
}

} // namespace

// Both words are parsed before the registry is touched, so a malformed path or name is reported
// without any device call. The caller must supply both arguments.
Outcome regGetCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    auto name = parseValueName(arguments[1]);
    if (!name) {
        return Outcome::error(name.error());
    }
    auto value = RegistryAccess(context.machine).get(*path, *name);
    if (!value) {
        return Outcome::error(value.error());
    }
    // A missing key and a missing value both print "absent", and the command still succeeds.
    context.out << (value->has_value() ? formatValue(**value) : "absent") << '\n';
    return Outcome::done();
}

Outcome regSetCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    auto name = parseValueName(arguments[1]);
    if (!name) {
        return Outcome::error(name.error());
    }
    // Everything after the path and name belongs to the value, which lets binary data span several
    // words. With no words left, parseTypedValue reports the missing type.
    auto value = parseTypedValue(arguments.subspan(2));
    if (!value) {
        return Outcome::error(value.error());
    }
    auto status = RegistryAccess(context.machine).set(*path, *name, *value);
    if (!status) {
        return Outcome::error(status.error());
    }
    // Echoes the parsed value rather than reading it back, so the user sees how the words were
    // understood: `dword 31` shows as REG_DWORD 0x0000001F (31).
    context.out << "set " << listLine(*name, *value) << '\n';
    return Outcome::done();
}

Outcome regDelCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    RegistryAccess registry(context.machine);
    // The number of arguments chooses what is deleted: a path alone removes the whole key, a path
    // and a name remove one value. Passing `@` as the name therefore deletes only the default
    // value and keeps the key.
    if (arguments.size() == 1) {
        auto deletion = registry.deleteKey(*path);
        if (!deletion) {
            return Outcome::error(deletion.error());
        }
        // Prints path->text, which starts with the root's short name however the user typed it.
        // Deleting something that is not there is no error.
        context.out << (*deletion == Deletion::Deleted ? "deleted key " + path->text : std::string("absent"))
                    << '\n';
        return Outcome::done();
    }
    auto name = parseValueName(arguments[1]);
    if (!name) {
        return Outcome::error(name.error());
    }
    auto deletion = registry.deleteValue(*path, *name);
    if (!deletion) {
        return Outcome::error(deletion.error());
    }
    context.out << (*deletion == Deletion::Deleted ? "deleted " + formatValueName(*name)
                                                   : std::string("absent"))
                << '\n';
    return Outcome::done();
}

Outcome regListCommand(CommandContext& context, CommandArguments arguments) {
    auto path = parseRegistryPath(arguments[0].text);
    if (!path) {
        return Outcome::error(path.error());
    }
    auto listing = RegistryAccess(context.machine).list(*path);
    if (!listing) {
        return Outcome::error(listing.error());
    }
    // A missing key prints "absent", while a key that exists without content prints "empty"
    // further down, so the two can be told apart.
    if (!listing->has_value()) {
        context.out << "absent\n";
        return Outcome::done();
    }
    const KeyListing& key = **listing;
    for (const auto& subKey : key.subKeys) {
        // The "key " prefix marks subkeys; value lines carry none. Names are quoted by the same
        // rule as value names.
        context.out << "key " << formatValueName(subKey) << '\n';
    }
    for (const auto& value : key.values) {
        context.out << listLine(value.name, value.value) << '\n';
    }
    if (key.subKeys.empty() && key.values.empty()) {
        context.out << "empty\n";
    }
    return Outcome::done();
}

} // namespace handset
