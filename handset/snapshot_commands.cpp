// Snapshots of a running handset's image: its registry, its files and its clock, saved in a
// folder beside the image and put back on command.
//
// A snapshot folder holds `registry.txt` (every key and value of the three roots, one line each,
// in console words), `files/` (a copy of the device's file system) and `clock.txt` (the device
// clock in milliseconds since 1970). Loading one puts all three back while the programs go on
// running: what they read from then on is the snapshot's, what they hold in memory stays theirs.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "handset/handlers.h"
#include "handset/numbers.h"
#include "handset/registry_access.h"
#include "handset/tokenizer.h"
#include "platform/host/event_log.h"
#include "platform/host/utf.h"
#include "platform/registry.h"

namespace handset {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRegistryFile = "registry.txt";
constexpr const char* kClockFile = "clock.txt";
constexpr std::size_t kMaxNameLength = 64;
const std::vector<std::string> kRoots{"HKLM", "HKCU", "HKCR"};

/// A snapshot's name is one plain folder name, so it can never reach outside the snapshot folder.
platform::Status checkName(const std::string& name) {
    const bool plain =
        !name.empty() && name.size() <= kMaxNameLength && name[0] != '.' &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
            std::string::npos;
    if (!plain) {
        return platform::Error{
            "snapshot: a name is 1 to 64 letters, digits, '.', '_' or '-', not starting with '.': " + name};
    }
    return platform::Ok{};
}

/// IMAGE.snapshots beside the image folder.
fs::path snapshotsFolder(const platform::Machine& machine) {
    fs::path image = machine.config().imageDir;
    if (!image.has_filename()) {
        image = image.parent_path();
    }
    return image.parent_path() / (image.filename().string() + ".snapshots");
}

std::string hexBytes(const std::vector<BYTE>& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (BYTE byte : data) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text.empty() ? "-" : text;
}

platform::Result<std::vector<BYTE>> parseHexBytes(const std::string& text) {
    std::vector<BYTE> data;
    if (text == "-") {
        return data;
    }
    if (text.size() % 2 != 0) {
        return platform::Error{"odd number of hex digits"};
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto byte = parseUnsigned("0x" + text.substr(i, 2), 0xFF);
        if (!byte) {
            return platform::Error{byte.error()};
        }
        data.push_back(static_cast<BYTE>(*byte));
    }
    return data;
}

/// Writes `key PATH` for the key, then `value PATH NAME TYPE HEX` for each value, then its subkeys.
platform::Status saveKey(RegistryAccess& registry, const RegistryPath& path, std::ostream& out) {
    auto listing = registry.list(path);
    if (!listing) {
        return platform::Error{listing.error()};
    }
    if (!listing->has_value()) {
        return platform::Ok{};
    }
    out << "key " << platform::quoted(path.text) << '\n';
    for (const NamedValue& value : (*listing)->values) {
        out << "value " << platform::quoted(path.text) << ' '
            << platform::quoted(platform::toUtf8(value.name)) << ' ' << value.value.type << ' '
            << hexBytes(value.value.data) << '\n';
    }
    for (const std::u16string& subKey : (*listing)->subKeys) {
        auto child = parseRegistryPath(path.text + '\\' + platform::toUtf8(subKey));
        if (!child) {
            return platform::Error{child.error()};
        }
        if (platform::Status saved = saveKey(registry, *child, out); !saved) {
            return saved;
        }
    }
    return platform::Ok{};
}

/// Empties a root: its values and every key below it.
platform::Status clearRoot(RegistryAccess& registry, const RegistryPath& root) {
    auto listing = registry.list(root);
    if (!listing || !listing->has_value()) {
        return listing ? platform::Status{platform::Ok{}}
                       : platform::Status{platform::Error{listing.error()}};
    }
    for (const NamedValue& value : (*listing)->values) {
        if (auto deleted = registry.deleteValue(root, value.name); !deleted) {
            return platform::Error{deleted.error()};
        }
    }
    for (const std::u16string& subKey : (*listing)->subKeys) {
        auto child = parseRegistryPath(root.text + '\\' + platform::toUtf8(subKey));
        if (!child) {
            return platform::Error{child.error()};
        }
        if (auto deleted = registry.deleteKey(*child); !deleted) {
            return platform::Error{deleted.error()};
        }
    }
    return platform::Ok{};
}

/// One line of registry.txt read back: a key to create, or a value to write.
platform::Status loadLine(platform::Machine& machine, RegistryAccess& registry,
                          const std::vector<Word>& words) {
    if (words.size() == 2 && words[0].text == "key") {
        auto path = parseRegistryPath(words[1].text);
        if (!path) {
            return platform::Error{path.error()};
        }
        LONG status = ERROR_SUCCESS;
        machine.execute([&] {
            HKEY key = nullptr;
            DWORD disposition = 0;
            status = RegCreateKeyEx(path->root, path->subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, &key, &disposition);
            if (status == ERROR_SUCCESS) {
                RegCloseKey(key);
            }
        });
        if (status != ERROR_SUCCESS) {
            return platform::Error{"cannot create " + path->text + " (error " + std::to_string(status) + ")"};
        }
        return platform::Ok{};
    }
    if (words.size() == 5 && words[0].text == "value") {
        auto path = parseRegistryPath(words[1].text);
        auto type = parseUnsigned(words[3].text, 0xFFFFFFFF);
        auto data = parseHexBytes(words[4].text);
        if (!path || !type || !data) {
            return platform::Error{"malformed value line"};
        }
        return registry.set(*path, platform::fromUtf8(words[2].text),
                            RegValue{static_cast<DWORD>(*type), *data});
    }
    return platform::Error{"malformed line"};
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace

Outcome snapshotSaveCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& name = arguments[0].text;
    if (platform::Status valid = checkName(name); !valid) {
        return Outcome::error(valid.error());
    }
    const fs::path folder = snapshotsFolder(context.machine);
    const fs::path partial = folder / ("." + name + ".partial");
    const fs::path target = folder / name;
    // The snapshot is made whole beside its place and moved there, so a failed save leaves the
    // previous snapshot of that name as it was.
    removeQuietly(partial);
    std::error_code error;
    fs::create_directories(partial, error);
    if (error) {
        return Outcome::error("snapshot: cannot make " + partial.string() + ": " + error.message());
    }
    RegistryAccess registry(context.machine);
    {
        std::ofstream out(partial / kRegistryFile);
        for (const std::string& root : kRoots) {
            if (platform::Status saved = saveKey(registry, *parseRegistryPath(root), out); !saved) {
                removeQuietly(partial);
                return Outcome::error("snapshot: " + saved.error());
            }
        }
        std::ofstream(partial / kClockFile) << context.machine.deviceUnixMs() << '\n';
        if (!out.flush()) {
            removeQuietly(partial);
            return Outcome::error("snapshot: cannot write " + (partial / kRegistryFile).string());
        }
    }
    fs::copy(context.machine.config().imageDir / platform::kImageFilesFolder, partial / "files",
             fs::copy_options::recursive, error);
    if (error) {
        removeQuietly(partial);
        return Outcome::error("snapshot: cannot copy the files: " + error.message());
    }
    removeQuietly(target);
    fs::rename(partial, target, error);
    if (error) {
        removeQuietly(partial);
        return Outcome::error("snapshot: cannot move it into " + target.string() + ": " + error.message());
    }
    context.out << "saved snapshot " << name << " in " << target.string() << '\n';
    return Outcome::done();
}

Outcome snapshotLoadCommand(CommandContext& context, CommandArguments arguments) {
    const std::string& name = arguments[0].text;
    if (platform::Status valid = checkName(name); !valid) {
        return Outcome::error(valid.error());
    }
    const fs::path source = snapshotsFolder(context.machine) / name;
    std::ifstream registryFile(source / kRegistryFile);
    std::ifstream clockFile(source / kClockFile);
    std::string clockText;
    if (!registryFile || !clockFile || !std::getline(clockFile, clockText) ||
        !fs::is_directory(source / "files")) {
        return Outcome::error("snapshot: no snapshot " + name + " in " + source.parent_path().string());
    }
    auto clock = parseSigned(clockText, 0, INT64_MAX);
    if (!clock) {
        return Outcome::error("snapshot: " + (source / kClockFile).string() + ": " + clock.error());
    }
    // Every line is read and checked before anything changes.
    std::vector<std::vector<Word>> lines;
    std::string line;
    int lineNumber = 0;
    while (std::getline(registryFile, line)) {
        ++lineNumber;
        auto words = tokenize(line);
        const bool known = words && (words->size() == 2 || words->size() == 5) &&
                           ((*words)[0].text == "key" || (*words)[0].text == "value");
        if (!known) {
            return Outcome::error("snapshot: " + (source / kRegistryFile).string() + ':' +
                                  std::to_string(lineNumber) + ": malformed line");
        }
        lines.push_back(std::move(*words));
    }
    RegistryAccess registry(context.machine);
    for (const std::string& root : kRoots) {
        if (platform::Status cleared = clearRoot(registry, *parseRegistryPath(root)); !cleared) {
            return Outcome::error("snapshot: " + cleared.error());
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (platform::Status loaded = loadLine(context.machine, registry, lines[i]); !loaded) {
            return Outcome::error("snapshot: " + (source / kRegistryFile).string() + ':' +
                                  std::to_string(i + 1) + ": " + loaded.error());
        }
    }
    // The device's folder keeps its place (programs may hold it); its contents are replaced.
    const fs::path files = context.machine.config().imageDir / platform::kImageFilesFolder;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(files, error)) {
        fs::remove_all(entry.path(), error);
    }
    fs::copy(source / "files", files, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    if (error) {
        return Outcome::error("snapshot: cannot restore the files: " + error.message());
    }
    context.machine.setDeviceUnixMs(*clock);
    context.machine.runUntilIdle();
    context.out << "loaded snapshot " << name << '\n';
    return Outcome::done();
}

} // namespace handset
