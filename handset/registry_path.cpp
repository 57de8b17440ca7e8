/*
 * Turns a typed path such as `HKLM\Software\App` into a root handle, a UTF-16 subkey and a
 * normalized display text. parseRegistryPath splits at the first backslash, looks the root up in a
 * small table, checks that no key name is empty, and leaves decoding to registryName. Value names
 * go through registryName as well, so both kinds of name are refused for the same reasons.
 */
#include "handset/registry_path.h"

#include <array>

#include "platform/host/utf.h"
#include "platform/registry.h"

namespace handset {

namespace {

struct RootName {
    std::string_view shortName;
    std::string_view longName;
    HKEY root;
};

// Ignores case for A to Z only and compares other bytes exactly, independent of the locale.
bool sameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

platform::Result<std::u16string> registryName(std::string_view text, std::string_view what) {
    // The registry calls take names as NUL-terminated strings, so a NUL inside would silently cut
    // the name short and address a different key or value.
    if (text.find('\0') != std::string_view::npos) {
        return platform::Error{std::string(what) + " holds a NUL character"};
    }
    std::u16string name = platform::fromUtf8(text);
    // Decoding turns every malformed sequence (overlong forms, surrogates, cut sequences) into a
    // replacement character, so only valid UTF-8 encodes back to the same bytes.
    if (platform::toUtf8(name) != text) {
        return platform::Error{std::string(what) + " is not valid UTF-8"};
    }
    return name;
}

platform::Result<RegistryPath> parseRegistryPath(std::string_view text) {
    const std::array<RootName, 3> roots{{
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    }};
    const auto separator = text.find('\\');
    const std::string_view rootText = text.substr(0, separator);
    // The npos case is handled apart because npos + 1 wraps to 0, which would make the root name
    // the key text. Both `HKLM` and `HKLM\` give an empty key text, meaning the root itself.
    std::string_view keyText =
        separator == std::string_view::npos ? std::string_view{} : text.substr(separator + 1);
    // One trailing separator is a harmless habit; a separator with nothing before it is not.
    if (keyText.size() > 1 && keyText.ends_with('\\')) {
        keyText.remove_suffix(1);
    }
    const RootName* found = nullptr;
    for (const auto& root : roots) {
        if (sameAscii(rootText, root.shortName) || sameAscii(rootText, root.longName)) {
            found = &root;
        }
    }
    if (found == nullptr) {
        return platform::Error{"unknown registry root: " + std::string(rootText)};
    }
    if (!keyText.empty()) {
        std::size_t start = 0;
        while (true) {
            const auto end = keyText.find('\\', start);
            // The first test catches two separators in a row or one at the front; the second
            // catches a separator left at the end. `A\\` loses one backslash above, then start
            // reaches 2, the size of `A\`, and the path is refused.
            if (end == start || start == keyText.size()) {
                return platform::Error{"empty key name in registry path: " + std::string(text)};
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
    }
    auto subKey = registryName(keyText, "registry path");
    if (!subKey) {
        return platform::Error{subKey.error()};
    }
    RegistryPath path;
    path.root = found->root;
    path.subKey = std::move(*subKey);
    // The short name is used whatever was typed: `hkey_local_machine\Software` becomes
    // `HKLM\Software`. The key part keeps the user's spelling, less the trailing separator.
    path.text = std::string(found->shortName);
    if (!keyText.empty()) {
        path.text += '\\';
        path.text += keyText;
    }
    return path;
}

} // namespace handset
