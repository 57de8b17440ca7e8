/*
 * Turns the text of a package description into a PackageDescription, refusing it at the first
 * statement that breaks a rule. parseDescription cuts the text into lines and fieldsOf cuts each
 * line at its tabs; keyword and field count then choose the branch, which gives paths to
 * isInsideInstallFolder and registry statements to valueOf. Rules that need the whole text, such
 * as the set-up library being among the files, are tested after the last line.
 */
#include "device/installer/package_description.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/host/utf.h"

namespace device::installer {

namespace {

// The closing backslash matters: without it, \WindowsOld\a.dll would pass the prefix test.
constexpr std::u16string_view kInstallFolder = u"\\Windows\\";
// Counted in UTF-8 bytes for an entry name but in UTF-16 units for the package name.
constexpr std::size_t kMaxNameLength = 64;
constexpr std::size_t kMaxPathLength = 259;

// The fields are views into the line and live no longer than its text. Empty fields count: "setup"
// followed by a tab gives two, the second empty, so a doubled tab changes the count that
// parseDescription matches on.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

/// Whether a device path lies inside \Windows: below it, with no part that could climb out.
bool isInsideInstallFolder(std::u16string_view path) {
    // The prefix is 9 characters long, so a path of 9 or fewer has nothing below the folder and is
    // refused before it is compared.
    if (path.size() <= kInstallFolder.size() || path.size() > kMaxPathLength ||
        !platform::equalsIgnoreCase(path.substr(0, kInstallFolder.size()), kInstallFolder) ||
        path.find_first_of(u":/") != std::u16string_view::npos) {
        return false;
    }
    std::u16string_view rest = path.substr(kInstallFolder.size());
    for (;;) {
        std::size_t slash = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, slash);
        // For \Windows\a\..\b the parts are "a" and then "..", which refuses the path. A trailing
        // backslash leaves an empty last part and is refused too.
        if (part.empty() || part == u"." || part == u"..") {
            return false;
        }
        if (slash == std::u16string_view::npos) {
            return true;
        }
        rest.remove_prefix(slash + 1);
    }
}

// "0x1F" gives 31. from_chars takes no sign or leading space and stops at the first character that
// is not a digit, so the end test refuses "12x". A bare "0x" leaves no digits, and 4294967296 is
// out of range; both give nothing.
std::optional<DWORD> numberOf(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    DWORD value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Expects exactly five fields, which parseDescription checks before the call.
std::optional<PackageValue> valueOf(const std::vector<std::string_view>& fields) {
    PackageValue value;
    std::string_view keyPath = fields[1];
    // HKLM\Software\Demo splits at index 4 into the root "HKLM" and the key "Software\Demo". The
    // root is compared with case.
    std::size_t slash = keyPath.find('\\');
    std::string_view root = keyPath.substr(0, slash);
    if (root == "HKLM") {
        value.root = HKEY_LOCAL_MACHINE;
    } else if (root == "HKCU") {
        value.root = HKEY_CURRENT_USER;
    } else {
        return std::nullopt;
    }
    // Refuses a root alone, with or without its backslash, so value.key is not empty when back()
    // is called below.
    if (slash == std::string_view::npos || slash + 1 == keyPath.size()) {
        return std::nullopt;
    }
    value.rootName = platform::fromUtf8(root);
    value.key = platform::fromUtf8(keyPath.substr(slash + 1));
    value.name = platform::fromUtf8(fields[2]);
    if (value.key.find(u"\\\\") != std::u16string::npos || value.key.back() == u'\\' || value.name.empty()) {
        return std::nullopt;
    }
    if (fields[3] == "sz") {
        value.type = REG_SZ;
        value.text = platform::fromUtf8(fields[4]);
    } else if (fields[3] == "dword") {
        std::optional<DWORD> number = numberOf(fields[4]);
        if (!number) {
            return std::nullopt;
        }
        value.type = REG_DWORD;
        value.number = *number;
    } else {
        return std::nullopt;
    }
    return value;
}

platform::Error lineError(int lineNumber, const std::string& what) {
    return platform::Error{"package description line " + std::to_string(lineNumber) + ": " + what};
}

} // namespace

// Valid only for a description that parseDescription accepted: the search result is used without a
// test, relying on the set-up entry being among the files.
const std::u16string& PackageDescription::setupPath() const {
    auto setup = std::find_if(files.begin(), files.end(),
                              [&](const PackageFile& file) { return file.entry == setupEntry; });
    return setup->path;
}

bool isPlainEntryName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
           name.find_first_of("\\/:") == std::string_view::npos;
}

platform::Result<PackageDescription> parseDescription(std::string_view text) {
    PackageDescription description;
    int lineNumber = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the text then becomes empty and the loop ends after
        // this line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and remarks are skipped, so the number in an error is the
        // line's place in the file.
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::vector<std::string_view> fields = fieldsOf(line);
        std::string_view kind = fields[0];
        // A known keyword with the wrong number of fields falls through to the final refusal. If
        // "name" or "setup" is repeated, the later statement wins.
        if (kind == "name" && fields.size() == 2) {
            description.name = platform::fromUtf8(fields[1]);
            // A backslash would split the name into two levels of the registry path under which
            // the package is recorded.
            if (description.name.empty() || description.name.size() > kMaxNameLength ||
                description.name.find(u'\\') != std::u16string::npos) {
                return lineError(lineNumber, "the package name must be 1 to 64 characters without \"\\\"");
            }
        } else if (kind == "setup" && fields.size() == 2) {
            description.setupEntry = fields[1];
        } else if (kind == "file" && fields.size() == 3) {
            PackageFile file{std::string(fields[1]), platform::fromUtf8(fields[2])};
            if (!isPlainEntryName(file.entry)) {
                return lineError(lineNumber, "the entry \"" + file.entry + "\" is not a plain file name");
            }
            if (!isInsideInstallFolder(file.path)) {
                return lineError(lineNumber,
                                 "the path \"" + std::string(fields[2]) + "\" is outside \\Windows");
            }
            // Only paths have to be unique, compared without case; one entry may be installed at
            // several paths.
            bool twice = std::any_of(
                description.files.begin(), description.files.end(),
                [&](const PackageFile& other) { return platform::equalsIgnoreCase(other.path, file.path); });
            if (twice) {
                return lineError(lineNumber,
                                 "the path \"" + std::string(fields[2]) + "\" is installed twice");
            }
            description.files.push_back(std::move(file));
        } else if (kind == "reg" && fields.size() == 5) {
            std::optional<PackageValue> value = valueOf(fields);
            if (!value) {
                return lineError(lineNumber, "not a registry value of HKLM or HKCU, sz or dword");
            }
            description.values.push_back(std::move(*value));
        } else {
            return lineError(lineNumber, "not a statement of the description");
        }
    }
    if (description.name.empty()) {
        return platform::Error{"package description: no name"};
    }
    // Tested last because "setup" may come before the "file" statement it refers to. This also
    // catches a missing "setup" statement, since no accepted file has an empty entry name.
    bool setupIsAFile =
        std::any_of(description.files.begin(), description.files.end(),
                    [&](const PackageFile& file) { return file.entry == description.setupEntry; });
    if (!setupIsAFile) {
        return platform::Error{"package description: the set-up library is not one of its files"};
    }
    return description;
}

} // namespace device::installer
