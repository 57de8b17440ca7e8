// ExtractIconEx: the icons of a program or library, without running it.
//
// The icons come, in this order of preference, from the module as the calling process has loaded
// it, from the resources a built-in program was registered with, or from the module file itself,
// whose resource blob is found by reading its symbol table (module_file.h): the file is never
// loaded as a library just to show its icons.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "kernel/process.h"
#include "platform/errors.h"
#include "platform/host/utf.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "resources/icon_loading.h"
#include "resources/module_file.h"
#include "resources/resource_format.h"

namespace {

using platform::resources::ResourceRef;
using platform::resources::ResourceTable;

constexpr int kLargeSide = 32;
constexpr int kSmallSide = 16;

// The resources of the file, and the storage that holds them when they were read from the file.
struct ModuleBlob {
    std::span<const std::uint8_t> bytes;
    std::vector<std::uint8_t> storage;
};

std::optional<ModuleBlob> blobOf(std::u16string_view file) {
    if (platform::kernel::Process* process = platform::kernel::currentProcess()) {
        auto matches = [&](const std::shared_ptr<platform::kernel::LoadedModule>& module) {
            return module && platform::equalsIgnoreCase(module->devicePath, file);
        };
        if (matches(process->program)) {
            return ModuleBlob{process->program->resources, {}};
        }
        for (const auto& library : process->libraries) {
            if (matches(library)) {
                return ModuleBlob{library->resources, {}};
            }
        }
    }
    if (auto builtin = platform::kernel::builtinResources(file); !builtin.empty()) {
        return ModuleBlob{builtin, {}};
    }
    platform::files::DeviceFileSystem* fileSystem = platform::files::currentFileSystem();
    if (!fileSystem) {
        return std::nullopt;
    }
    auto hostPath = fileSystem->resolve(file);
    if (!hostPath.ok()) {
        return std::nullopt;
    }
    auto storage = platform::resources::readModuleFileResources(hostPath.value());
    if (!storage) {
        return std::nullopt;
    }
    ModuleBlob blob;
    blob.storage = std::move(*storage);
    blob.bytes = blob.storage;
    return blob;
}

} // namespace

UINT ExtractIconEx(LPCWSTR file, int index, HICON* large, HICON* small, UINT count) {
    if (!file || !*file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A bare file name is one of the device's own files in \Windows.
    std::u16string named(file);
    if (named.find(u'\\') == std::u16string::npos) {
        named = u"\\Windows\\" + named;
    }
    std::u16string_view path(named);
    auto blob = blobOf(path);
    if (!blob) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    ResourceTable table(blob->bytes);
    std::vector<std::uint16_t> ids = table.idsOfType(ResourceRef{resource_format::kTypeGroupIcon, {}});
    if (index == -1 && !large && !small) {
        return static_cast<UINT>(ids.size());
    }
    if (!large && !small) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative index names one icon by its resource id.
    if (index < 0) {
        if (index < -0xFFFF) {
            return 0;
        }
        auto id = static_cast<std::uint16_t>(-index);
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            return 0;
        }
        ResourceRef name{id, {}};
        if (large) {
            large[0] = platform::resources::loadIconResource(table, name, kLargeSide, kLargeSide, path);
        }
        if (small) {
            small[0] = platform::resources::loadIconResource(table, name, kSmallSide, kSmallSide, path);
        }
        return 1;
    }
    UINT extracted = 0;
    for (UINT i = 0; i < count && static_cast<std::size_t>(index) + i < ids.size(); ++i) {
        ResourceRef name{ids[static_cast<std::size_t>(index) + i], {}};
        if (large) {
            large[i] = platform::resources::loadIconResource(table, name, kLargeSide, kLargeSide, path);
        }
        if (small) {
            small[i] = platform::resources::loadIconResource(table, name, kSmallSide, kSmallSide, path);
        }
        ++extracted;
    }
    return extracted;
}
