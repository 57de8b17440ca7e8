/*
 * Opens a registry store from a file, runs work against it and moves its contents in and out as
 * text. RegistryImage owns its store and forwards to it, while the free functions at the end use
 * whatever currentRegistry() returns, so they see an image's store only while withRegistryCalls
 * has it installed. With no current store the counters are value-initialised and the export is
 * empty, but the import reports an error.
 */
#include "platform/host/registry_store.h"
#include "registry/store.h"

namespace platform {

RegistryImage::RegistryImage(std::unique_ptr<RegistryStore> store) : m_store(std::move(store)) {}
RegistryImage::RegistryImage(RegistryImage&& other) noexcept = default;
RegistryImage& RegistryImage::operator=(RegistryImage&& other) noexcept = default;
RegistryImage::~RegistryImage() = default;

Result<RegistryImage> RegistryImage::open(const std::filesystem::path& file) {
    auto store = RegistryStore::open(file);
    if (!store.ok()) {
        return Error{store.error()};
    }
    return RegistryImage(std::move(store.value()));
}

std::string RegistryImage::exportText(HKEY root, std::u16string_view path) {
    return m_store->exportText(root, path);
}

Status RegistryImage::importText(std::string_view text) {
    return m_store->importText(text);
}

void RegistryImage::withRegistryCalls(const std::function<void()>& work) {
    RegistryStore* previous = currentRegistry();
    setCurrentRegistry(m_store.get());
    work();
    // Commits while this store is still the current one; the previous store is put back
    // afterwards, so calls can nest.
    m_store->commitPending();
    setCurrentRegistry(previous);
}

RegistryStoreCounters registryStoreCounters() {
    const RegistryStore* store = currentRegistry();
    if (!store) {
        return {};
    }
    return RegistryStoreCounters{store->bytesWritten(), store->commitCount()};
}

std::string exportRegistryText(HKEY root, std::u16string_view path) {
    RegistryStore* store = currentRegistry();
    return store ? store->exportText(root, path) : std::string();
}

Status importRegistryText(std::string_view text) {
    RegistryStore* store = currentRegistry();
    if (!store) {
        return Error{"no registry store is running"};
    }
    return store->importText(text);
}

} // namespace platform
