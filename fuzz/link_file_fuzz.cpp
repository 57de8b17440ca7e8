// A shortcut file of any bytes, read by the shortcut code on a booted handset: its command is what
// follows the first '#' up to the first control character, cut to the command's buffer; the
// target and arguments split from it end inside theirs; and finding the link's icon (its '?'
// suffix, the application index, the files it names) neither crashes nor leaks the icon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/image.h"
#include "fuzz/process_handset.h"
#include "platform/platform.h"
#include "shortcuts/shortcut_resolution.h"

namespace {

const std::u16string kEntry = u"Programs\\Fuzz.lnk";

// Application index entries a fuzzed link may name: one through another, one naming itself, one
// with an icon suffix and one too long for the command buffer.
void registerIndexNames() {
    const struct {
        const char16_t* name;
        std::u16string command;
    } names[] = {
        {u":OUTER", u":INNER tasks"},
        {u":INNER", u"\\Windows\\calc.exe ignored"},
        {u":SELF", u":SELF again"},
        {u":ICON", u"\\Windows\\calc.exe?\\Windows\\calc.exe,-100"},
        {u":LONG", std::u16string(200, u'a')},
    };
    for (const auto& entry : names) {
        HKEY key = nullptr;
        const std::u16string path = std::u16string(u"SOFTWARE\\Microsoft\\Shell\\Rai\\") + entry.name;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr);
        RegSetValueEx(key, u"1", 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.command.c_str()),
                      static_cast<DWORD>((entry.command.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }
}

// The handset with its Start Menu's Programs folder, the built-in programs and the index names.
const fuzzing::ProcessHandset& handset() {
    static const fuzzing::ProcessHandset& booted = []() -> const fuzzing::ProcessHandset& {
        const fuzzing::ProcessHandset& made = fuzzing::processHandset("link-file-fuzz");
        std::filesystem::create_directories(made.image / "files" / "Windows" / "Start Menu" / "Programs");
        device::registerBuiltins(*made.machine);
        made.machine->execute(registerIndexNames);
        return made;
    }();
    return booted;
}

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool endsWithin(const std::vector<WCHAR>& buffer) {
    for (WCHAR unit : buffer) {
        if (unit == 0) {
            return true;
        }
    }
    return false;
}

// The command as the file's bytes give it, one unit per byte.
std::u16string expectedCommand(const std::string& bytes) {
    std::u16string command;
    std::size_t hash = bytes.find('#');
    if (hash == std::string::npos) {
        return command;
    }
    for (std::size_t i = hash + 1; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20) {
            break;
        }
        if (command.size() < LINK_COMMAND_UNITS - 1) {
            command += static_cast<char16_t>(byte);
        }
    }
    return command;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::ProcessHandset& device = handset();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(device.image / "files" / "Windows" / "Start Menu" / "Programs" / "Fuzz.lnk",
                  std::ios::binary | std::ios::trunc)
        << bytes;
    // Buffers of exactly their documented sizes, so that any write past them is caught.
    std::vector<WCHAR> command(LINK_COMMAND_UNITS, u'x');
    std::vector<WCHAR> target(LINK_TARGET_UNITS, u'x');
    std::vector<WCHAR> arguments(LINK_ARGUMENTS_UNITS, u'x');
    device.machine->execute([&] {
        readLinkCommand(u"\\Windows\\Start Menu\\Programs\\Fuzz.lnk", command.data());
        require(endsWithin(command));
        splitCommandLine(command.data(), target.data(), arguments.data());
        for (bool large : {true, false}) {
            if (HICON icon = getLinkIcon(kEntry.c_str(), large)) {
                DestroyIcon(icon);
            }
        }
    });
    require(std::u16string(command.data()) == expectedCommand(bytes));
    require(endsWithin(target) && endsWithin(arguments));
    return 0;
}
