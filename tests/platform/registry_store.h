// A registry store in a fresh temporary folder, made the current one for the registry calls. It is
// opened the way a running device opens it (the file its own), unless a test reopens it shared.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/registry.h"
#include "registry/store.h"
#include "support/temporary_folder.h"

namespace registry_test {

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { reopen(); }

    void TearDown() override { close(); }

    std::filesystem::path storeFile() const { return m_folder / "registry.db"; }

    void close() {
        platform::setCurrentRegistry(nullptr);
        m_store.reset();
    }

    void reopen(platform::RegistryStore::Sharing sharing = platform::RegistryStore::Sharing::Exclusive) {
        close();
        auto opened = platform::RegistryStore::open(storeFile(), sharing);
        ASSERT_TRUE(opened.ok()) << opened.error();
        m_store = std::move(opened.value());
        platform::setCurrentRegistry(m_store.get());
    }

    platform::RegistryStore& store() { return *m_store; }

    /// Creates a key path under a root and returns its handle.
    static HKEY create(HKEY root, const char16_t* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                 &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }

    /// Writes a REG_SZ with its terminating NUL.
    static LONG setText(HKEY key, const char16_t* name, std::u16string_view text) {
        std::u16string terminated(text);
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(terminated.c_str()),
                             static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t)));
    }

    /// A four-byte value read through the registry calls; 0xDEADBEEF when it cannot be read.
    static DWORD readDword(HKEY root, const char16_t* path, const char16_t* name) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return 0xDEADBEEF;
        }
        DWORD value = 0xDEADBEEF;
        DWORD size = sizeof value;
        if (RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS) {
            value = 0xDEADBEEF;
        }
        RegCloseKey(key);
        return value;
    }

    static LONG setDword(HKEY key, const char16_t* name, DWORD value) {
        return RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }

    static std::vector<BYTE> bytesOf(std::u16string_view text) {
        auto begin = reinterpret_cast<const BYTE*>(text.data());
        return std::vector<BYTE>(begin, begin + text.size() * sizeof(char16_t));
    }

    testing_support::TemporaryFolder m_scratch;
    std::filesystem::path m_folder = m_scratch.path();
    std::unique_ptr<platform::RegistryStore> m_store;
};

} // namespace registry_test
