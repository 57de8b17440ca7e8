// The registry's text import on any text: it either writes all of it or, failing, nothing at all
// (the store exports the same text before and after a failed import).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fuzz/scratch_folder.h"
#include "platform/host/registry_store.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunsPerStore = 200; // a fresh store now and then keeps exports small and fast

struct Fixture {
    fuzzing::ScratchFolder scratch{"registry-fuzz"};
    fs::path folder = scratch.path();
    std::optional<platform::RegistryImage> store;
    int runs = 0;

    platform::RegistryImage& fresh() {
        if (!store || ++runs > kRunsPerStore) {
            store.reset();
            std::error_code ignored;
            fs::remove_all(folder / "registry", ignored);
            fs::create_directories(folder / "registry", ignored);
            auto opened = platform::RegistryImage::open(folder / "registry" / "registry.db");
            if (!opened) {
                std::abort();
            }
            store.emplace(std::move(*opened));
            runs = 0;
        }
        return *store;
    }
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

std::string everything(platform::RegistryImage& store) {
    return store.exportText(HKEY_LOCAL_MACHINE, u"") + store.exportText(HKEY_CURRENT_USER, u"") +
           store.exportText(HKEY_CLASSES_ROOT, u"");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::RegistryImage& store = fixture().fresh();
    const std::string before = everything(store);
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!store.importText(text) && everything(store) != before) {
        std::abort();
    }
    return 0;
}
