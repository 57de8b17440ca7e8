/*
 * Translates device paths to host paths below one root folder and back, refusing paths that climb
 * above the root. A path is first split and checked purely as text by parseDevicePath;
 * lookupComponents then walks the resulting names from the root, asking the host for the real
 * spelling of each. lookup reports failure as an error code, and resolve rewords that same result
 * as a message. The root is kept in two forms set at construction: the one host paths are built
 * from, and one with links resolved, which link targets are compared against.
 */
#include "files/file_system.h"

#include <algorithm>
#include <atomic>

#include "kernel/machine_context.h"
#include "platform/errors.h"
#include "platform/host/utf.h"

namespace platform::files {

namespace fs = std::filesystem;

namespace {

bool isSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Kept apart from isRejected because these two are legal in the last component of a search
// pattern.
bool isWildcard(char16_t c) {
    return c == u'*' || c == u'?';
}

// The characters the device never allows in a name; separators are handled by the caller.
bool isRejected(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|';
}

// A lone surrogate has no spelling on the host, so such a name could never be found again.
bool hasLoneSurrogate(std::u16string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) {
                return true;
            }
            // Steps over the low half of a valid pair; the next round would otherwise take it for
            // a lone surrogate.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Compares code units exactly, so the caller folds case first. With name "abcbd" and pattern
// "a*bd", the star first covers nothing and "b" matches, but "d" fails against "c"; the star then
// grows to "b" and to "bc", after which "bd" matches the rest.
bool globMatch(std::u16string_view name, std::u16string_view pattern) {
    // Greedy matching with one remembered star: on a mismatch, the last star swallows one more
    // character. Linear in practice and never recursive.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::u16string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::u16string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all; any other leftover means the name was too short.
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// The host spelling of a name in a folder, matched without regard to case. An exact spelling
// wins; among several spellings that differ only in case, the first in byte order does, so the
// choice does not depend on the order the host lists the folder in.
std::optional<std::string> findHostName(const fs::path& folder, std::u16string_view name) {
    std::string spelled = toUtf8(name);
    std::error_code error;
    // symlink_status looks at the entry itself, so a link whose target is missing is still found
    // here.
    if (fs::symlink_status(folder / spelled, error).type() != fs::file_type::not_found && !error) {
        return spelled;
    }
    std::optional<std::string> best;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::string hostName = it->path().filename().string();
        std::u16string deviceName = fromUtf8(hostName);
        // A host name that does not survive the trip to UTF-16 and back is skipped, since a device
        // path could not spell it.
        if (toUtf8(deviceName) != hostName || !equalsIgnoreCase(deviceName, name)) {
            continue;
        }
        if (!best || hostName < *best) {
            best = hostName;
        }
    }
    return best;
}

fs::path normalizedRoot(fs::path root) {
    root = fs::absolute(root).lexically_normal();
    // A trailing separator leaves an empty last name: "/data/image/" becomes "/data/image", while
    // "/" has no relative part and stays as it is.
    if (!root.has_filename() && root.has_relative_path()) {
        root = root.parent_path();
    }
    return root;
}

std::optional<fs::path> relativeInside(const fs::path& path, const fs::path& root) {
    fs::path relative = path.lexically_relative(root);
    // Comparing whole components matters: against root "/img", "/img/a" gives "a", but "/img2"
    // gives "../img2" and is refused, where a plain prefix test would accept it. The root itself
    // gives "." and counts as inside.
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    return relative;
}

} // namespace

std::variant<std::vector<std::u16string>, DWORD> parseDevicePath(std::u16string_view devicePath,
                                                                 LastComponent last) {
    std::vector<std::u16string_view> raw;
    std::size_t start = 0;
    // Runs one step past the end so that the last component is closed without needing a separator
    // after it.
    for (std::size_t i = 0; i <= devicePath.size(); ++i) {
        if (i == devicePath.size() || isSeparator(devicePath[i])) {
            if (i > start) {
                raw.push_back(devicePath.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    // Every name is checked before ".." is applied, so "\a|b\.." is an invalid name even though
    // that component would be dropped.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        bool wildcardsAllowed = last == LastComponent::Pattern && i + 1 == raw.size();
        for (char16_t c : raw[i]) {
            if (isRejected(c) || (isWildcard(c) && !wildcardsAllowed)) {
                return static_cast<DWORD>(ERROR_INVALID_NAME);
            }
        }
        if (hasLoneSurrogate(raw[i])) {
            return static_cast<DWORD>(ERROR_INVALID_NAME);
        }
    }
    std::vector<std::u16string> components;
    for (std::u16string_view component : raw) {
        if (component == u".") {
            continue;
        }
        if (component == u"..") {
            if (components.empty()) {
                return static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
            }
            components.pop_back();
            continue;
        }
        components.emplace_back(component);
    }
    // An empty list is a valid result and stands for the root.
    return components;
}

bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
    std::u16string foldedName = foldCase(name);
    std::u16string foldedPattern = foldCase(pattern);
    if (globMatch(foldedName, foldedPattern)) {
        return true;
    }
    // "README" fails against "read*.*" for want of a dot, then matches once the pattern is cut to
    // "read*".
    std::u16string_view anyExtension = u".*";
    if (foldedPattern.size() >= 2 &&
        std::u16string_view(foldedPattern).substr(foldedPattern.size() - 2) == anyExtension) {
        return globMatch(foldedName, std::u16string_view(foldedPattern).substr(0, foldedPattern.size() - 2));
    }
    return false;
}

DeviceFileSystem::DeviceFileSystem(fs::path root) : m_root(normalizedRoot(std::move(root))) {
    std::error_code error;
    // If the root is itself reached through a link, resolved link targets share no prefix with
    // m_root, so staysInside needs this resolved form.
    m_canonicalRoot = fs::weakly_canonical(m_root, error);
    if (error) {
        m_canonicalRoot = m_root;
    }
}

bool DeviceFileSystem::staysInside(const fs::path& hostPath) const {
    std::error_code error;
    fs::path target = fs::weakly_canonical(hostPath, error);
    // A path that cannot be resolved counts as outside.
    return !error && relativeInside(target, m_canonicalRoot).has_value();
}

Lookup DeviceFileSystem::lookupComponents(std::span<const std::u16string> components) const {
    Lookup result;
    result.host = m_root;
    result.exists = true;
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool isLast = i + 1 == components.size();
        std::optional<std::string> hostName = findHostName(result.host, components[i]);
        if (!hostName) {
            // Only the last component may be missing, which lets callers create it: with "\Docs"
            // present, "\Docs\new.txt" succeeds with exists false, while "\Docs\sub\new.txt"
            // without "sub" is ERROR_PATH_NOT_FOUND.
            if (!isLast) {
                return Lookup{ERROR_PATH_NOT_FOUND, {}, false};
            }
            result.host /= toUtf8(components[i]);
            result.exists = false;
            return result;
        }
        result.host /= *hostName;
        std::error_code error;
        // The link is judged before fs::status follows it below.
        if (fs::is_symlink(fs::symlink_status(result.host, error)) && !staysInside(result.host)) {
            return Lookup{ERROR_ACCESS_DENIED, {}, false};
        }
        fs::file_status status = fs::status(result.host, error);
        if (!isLast && !fs::is_directory(status)) {
            return Lookup{ERROR_PATH_NOT_FOUND, {}, false};
        }
        // A dangling link inside the image counts as absent; creating it creates its target.
        result.exists = fs::exists(status);
    }
    return result;
}

Lookup DeviceFileSystem::lookup(std::u16string_view devicePath) const {
    // Parsing as a Name refuses * and ? everywhere, so search patterns cannot go through here.
    auto parsed = parseDevicePath(devicePath, LastComponent::Name);
    if (auto* error = std::get_if<DWORD>(&parsed)) {
        return Lookup{*error, {}, false};
    }
    return lookupComponents(std::get<std::vector<std::u16string>>(parsed));
}

platform::Result<fs::path> DeviceFileSystem::resolve(std::u16string_view devicePath) const {
    Lookup found = lookup(devicePath);
    switch (found.error) {
    case 0:
        // Success does not mean the entry exists; a missing last component also ends up here.
        return found.host;
    case ERROR_INVALID_NAME:
        return Error{"invalid device path name: " + toUtf8(devicePath)};
    case ERROR_ACCESS_DENIED:
        return Error{"device path leads out of the image through a link: " + toUtf8(devicePath)};
    default:
        return Error{"device path not found: " + toUtf8(devicePath)};
    }
}

std::optional<std::u16string> DeviceFileSystem::devicePathOf(const fs::path& hostPath) const {
    fs::path normal = fs::absolute(hostPath).lexically_normal();
    std::optional<fs::path> relative = relativeInside(normal, m_root);
    // The host path may be spelled with the root's links already resolved, so the second form of
    // the root is tried too.
    if (!relative) {
        relative = relativeInside(normal, m_canonicalRoot);
    }
    if (!relative) {
        return std::nullopt;
    }
    std::u16string devicePath;
    for (const fs::path& part : *relative) {
        std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        devicePath += u'\\';
        devicePath += fromUtf8(name);
    }
    // For the root the only part is ".", which is skipped, leaving nothing to join.
    return devicePath.empty() ? u"\\" : devicePath;
}

void DeviceFileSystem::setStorage(std::uint64_t totalBytes, std::uint64_t freeBytes) {
    m_storage.totalBytes = totalBytes;
    m_storage.freeBytes = std::min(freeBytes, totalBytes);
}

// The pointer is kept in the machine context, so currentFileSystem answers for whichever context
// is current when it is called.
void setCurrentFileSystem(DeviceFileSystem* fileSystem) {
    kernel::currentContext().setCurrent(fileSystem);
}

DeviceFileSystem* currentFileSystem() {
    return kernel::currentContext().current<DeviceFileSystem>();
}

} // namespace platform::files
