// An image's registry store as the host reaches it: seed or read the registry of an image while no
// machine runs on it, and read or seed the running machine's store from a test, a benchmark or the
// console, in a text format that round-trips every value's exact bytes.
//
// The text format (UTF-8, one item per line):
//
//     # a comment; blank lines are ignored
//     key HKCU\Software\Norv\NorvPlus
//     value "Settings" sz "1010000000000000"
//     value @ dword 0x0000001F
//     value "Path" expand_sz "\Windows\%name%"
//     value "Data" binary 01 02 ff
//     value "Names" multi_sz "first" "second"
//     value "Marker" none
//     value "Odd" raw 1 41 00 42
//
// - A key line is `key ` followed by the full path of the key: a root (HKLM, HKCU, HKCR, or the long
//   forms HKEY_LOCAL_MACHINE...), then `\` and the key names. The rest of the line is the path, so
//   names may contain spaces. Importing a key line creates the key with all missing levels.
// - A value line belongs to the key line above it: `value NAME TYPE DATA`. NAME is a quoted text or
//   `@` for the key's default value (the empty name). Quoted texts are UTF-8 between double quotes,
//   an inner quote written twice ("say ""hi""").
// - Types and their data: `dword` a number (decimal, or hexadecimal after 0x) stored as 4 bytes;
//   `sz` and `expand_sz` one quoted text stored as UTF-16 with one terminating NUL; `multi_sz` zero
//   or more quoted texts, each stored with its NUL, then one more NUL; `binary` hex bytes separated
//   by spaces; `none` optional hex bytes; `raw T` the value's type number T and then its bytes in
//   hex. Export writes `raw` for any value whose bytes the typed form would not reproduce exactly
//   (a text without its terminating NUL, a DWORD of another size, a text with control characters,
//   a type with no form of its own), so that an export imports back to the same bytes.
// - Import merges: it creates keys and writes values, and deletes nothing. It checks the whole text
//   first and writes nothing if any line is malformed; the error names the line. The writes are
//   one transaction: if one of them fails, none of them stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host/result.h"
#include "platform/types.h"

namespace platform {

class RegistryStore;

/// The registry store of an image, opened by the host while no machine uses it. Ending the object
/// commits what was written and closes the file.
class PLATFORM_API RegistryImage {
  public:
    /// Opens the store file, or creates a fresh store when the file does not exist. A file that is
    /// not a sound registry store (not a database, damaged, another schema, an unknown version)
    /// fails with a message that names it; it is never replaced or rewritten. The file is shared
    /// with other tools; while a running machine holds it, the open fails as busy.
    static Result<RegistryImage> open(const std::filesystem::path& file);
    RegistryImage(RegistryImage&& other) noexcept;
    RegistryImage& operator=(RegistryImage&& other) noexcept;
    ~RegistryImage();

    /// The key at path under root, and its whole subtree, in the text format above. Empty when
    /// root is not a root key or the key does not exist.
    std::string exportText(HKEY root, std::u16string_view path);
    /// Creates the keys and writes the values of a text in the format above; deletes nothing.
    /// Checks the whole text first and writes nothing when a line is malformed, naming the line.
    Status importText(std::string_view text);
    /// Runs work on the calling thread with the registry calls reaching this store, and commits
    /// what it wrote; afterwards the calls reach again the store they reached before.
    void withRegistryCalls(const std::function<void()>& work);

  private:
    explicit RegistryImage(std::unique_ptr<RegistryStore> store);
    std::unique_ptr<RegistryStore> m_store;
};

/// What the running machine's store has written since it was opened.
struct RegistryStoreCounters {
    /// Bytes appended to the store's journal: the real write cost of the commits.
    std::uint64_t bytesWritten = 0;
    std::uint64_t commits = 0;
};

// The running machine's store. Call these on the device's side (inside Machine::execute or on a
// device thread), where the registry calls reach that store.

/// The counters of the store the registry calls reach; zero when they reach none.
PLATFORM_API RegistryStoreCounters registryStoreCounters();
/// RegistryImage::exportText on the store the registry calls reach; empty when they reach none.
PLATFORM_API std::string exportRegistryText(HKEY root, std::u16string_view path);
/// RegistryImage::importText on the store the registry calls reach; fails when they reach none.
PLATFORM_API Status importRegistryText(std::string_view text);

} // namespace platform
