// The description of an installation package: the text entry "package.txt" of its cabinet, in a
// format of our own. UTF-8 text, one statement a line, its fields separated by single tabs; blank
// lines and lines starting with "#" are ignored:
//
//   name<TAB>NAME                    the package's name, by which it is recorded and removed
//   setup<TAB>ENTRY                  the set-up library: the entry of one of the files below
//   file<TAB>ENTRY<TAB>PATH          the cabinet's entry ENTRY is installed as the device path PATH
//   reg<TAB>ROOT\KEY<TAB>VALUE<TAB>TYPE<TAB>DATA
//                                    a registry value the package writes: ROOT is HKLM or HKCU,
//                                    TYPE is sz (DATA the text) or dword (DATA a decimal or 0x
//                                    number)
//
// Every file lands inside \Windows: a path with "." or ".." as a part, a drive (":"), a forward
// slash or an empty part is refused, as is an entry name that is not a plain file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/result.h"
#include "platform/registry.h"

namespace device::installer {

/// The entry of the description inside a package's cabinet.
inline constexpr std::string_view kDescriptionEntry = "package.txt";

struct PackageFile {
    std::string entry;   // the cabinet's entry
    std::u16string path; // where it is installed, a device path inside \Windows
};

struct PackageValue {
    HKEY root = nullptr;
    std::u16string rootName; // "HKLM" or "HKCU", as written
    std::u16string key;
    std::u16string name;
    DWORD type = REG_SZ;
    std::u16string text; // REG_SZ
    DWORD number = 0;    // REG_DWORD
};

struct PackageDescription {
    std::u16string name;
    std::string setupEntry;
    std::vector<PackageFile> files;
    std::vector<PackageValue> values;

    /// The installed path of the set-up library.
    const std::u16string& setupPath() const;
};

/// The description in the text, or why it is refused (naming the line).
platform::Result<PackageDescription> parseDescription(std::string_view text);

/// Whether a name can be a cabinet entry: a plain file name, without folders, drive or "..".
bool isPlainEntryName(std::string_view name);

} // namespace device::installer
