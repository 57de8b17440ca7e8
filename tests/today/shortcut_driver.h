// The shortcut code, built into the test and run on a program thread of a booted handset with the
// Today item's library loaded for its strings and icons, as the item itself runs it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/icon_source.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "shortcuts/shortcut_list.h"
#include "shortcuts/shortcut_resolution.h"
#include "support/booted_machine.h"
#include "support/event_lines.h"
#include "support/registry_values.h"

namespace testing_support {

inline const std::u16string SHORTCUT_DRIVER = u"\\Windows\\shortcutdriver.exe";
inline const std::u16string MAIN_KEY = u"Software\\Norv\\NorvPlus";

/// What the driver program runs, and the Today item's library while it runs.
inline std::function<void()> shortcutDriverWork;
inline HMODULE shortcutDriverLibrary = nullptr;

/// Where an icon came from, as "MODULE ID" ("\Windows\palktoday.dll 133"); "none" for no icon.
inline std::string iconName(HICON icon) {
    if (icon == nullptr)
        return "none";
    std::optional<platform::IconSource> origin = platform::iconSource(icon);
    if (!origin)
        return "unknown";
    return platform::toUtf8(origin->moduleDevicePath) + " " + std::to_string(origin->resourceId);
}

/// Runs work on the driver program's main thread, with the Today item's library loaded.
class ShortcutDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        m_image = m_folder.path() / "image";
        setenv("HANDSET_MODULE_DIR", HANDSET_MODULE_DIR, 1);
        auto booted = bootFreshImage(m_image);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        m_machine->registerBuiltin(SHORTCUT_DRIVER, driverEntry);
    }

    void onDriver(std::function<void()> work) {
        shortcutDriverWork = std::move(work);
        auto pid = m_machine->launch(SHORTCUT_DRIVER, u"");
        ASSERT_TRUE(pid.ok()) << pid.error();
        m_machine->runUntilIdle();
        ASSERT_EQ(exitCodeOf(*m_machine, pid.value()), std::optional<DWORD>(0));
    }

    /// Writes a file of the device, by its path below the image's file system root.
    void writeDeviceFile(const std::string& path, const std::string& bytes) {
        std::filesystem::path host = m_image / "files" / path;
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary) << bytes;
    }

    void setNumber(HKEY root, const std::u16string& path, const std::u16string& name, DWORD value) {
        m_machine->execute([&] {
            HKEY key = nullptr;
            RegCreateKeyEx(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
            RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
            RegCloseKey(key);
        });
    }

    static int driverEntry(HINSTANCE, LPCWSTR) {
        shortcutDriverLibrary = LoadLibrary(u"\\Windows\\palktoday.dll");
        shortcutDriverWork();
        bool loaded = shortcutDriverLibrary != nullptr;
        FreeLibrary(shortcutDriverLibrary);
        shortcutDriverLibrary = nullptr;
        return loaded ? 0 : 1;
    }

    TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
};

} // namespace testing_support
