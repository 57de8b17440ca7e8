// The platform's resource calls, over the blob that the kernel finds in each loaded module.
//
// Handles: an HRSRC is the address of the resource's entry record inside the module's blob, and
// an HGLOBAL the address of its data there. Both point into the module's read-only data, so they
// stay valid for as long as the module is loaded and need no freeing, as on the device. Every
// call that takes an HRSRC also takes the module and checks the handle against that module's
// table, so a forged or foreign handle fails instead of being read.
#include "platform/resources.h"
#include "kernel/process.h"
#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resources/resource_table.h"

namespace {

using platform::resources::ResourceRef;
using platform::resources::ResourceTable;

// Module 0 means the calling process's program, as elsewhere in the API.
ResourceTable tableOf(HMODULE module) {
    if (!module) {
        module = GetModuleHandle(nullptr);
    }
    return ResourceTable(platform::kernel::moduleResources(module));
}

std::optional<std::size_t> entryOf(const ResourceTable& table, HRSRC resource) {
    auto index = resource ? table.indexOfEntryAddress(resource) : std::nullopt;
    if (!index) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return index;
}

} // namespace

HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
    auto typeRef = ResourceRef::fromApi(type);
    auto nameRef = ResourceRef::fromApi(name);
    if (!typeRef || !nameRef) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ResourceTable table = tableOf(module);
    auto index = table.find(*typeRef, *nameRef);
    if (!index) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle only carries the address; it is never written through.
    return reinterpret_cast<HRSRC>(const_cast<std::uint8_t*>(table.entryAddress(*index)));
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    ResourceTable table = tableOf(module);
    auto index = entryOf(table, resource);
    if (!index) {
        return nullptr;
    }
    // Empty data still gets a distinct non-null handle: the compiler pads after every item.
    return const_cast<std::uint8_t*>(table.data(*index).data());
}

LPVOID LockResource(HGLOBAL data) {
    // Resource data is already mapped with the module; locking hands back the same address.
    return data;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    ResourceTable table = tableOf(module);
    auto index = entryOf(table, resource);
    return index ? static_cast<DWORD>(table.data(*index).size()) : 0;
}

int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (!buffer || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ResourceTable table = tableOf(instance);
    if (!table.string(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return platform::resources::loadString(table, id, buffer, bufferMax);
}
