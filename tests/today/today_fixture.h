// A booted handset whose shell runs the Today screen with the system's Today item, and the ways a
// test reaches the item: its window, direct refresh queries, taps in the item's coordinates, the
// pixels of its strip and the registry values it reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/platform.h"
#include "support/event_lines.h"
#include "support/registry_values.h"
#include "support/resident_machine.h"

namespace testing_support {

inline const std::u16string NORV_KEY = u"Software\\Norv\\NorvPlus";
inline constexpr UINT QUERY_REFRESH = 1267;
inline constexpr std::uint64_t REFRESH_PERIOD_MS = 2000;
inline const std::string ITEM_REPAINT = "today repaint \"Norv Plus\"";

class TodayScreen : public ::testing::Test {
  protected:
    /// Boots a fresh image seeded with registrySeed and starts the shell. The main key exists from
    /// the start, as after the resident program's first save.
    void boot(std::string_view registrySeed = {}) {
        m_image = m_folder.path() / "image";
        std::string seed = "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"Flags\" sz \"0000\"\n";
        seed += registrySeed;
        auto booted = bootForResidentProgram(m_image, seed);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        platform::Status shell = device::startShell(*m_machine);
        ASSERT_TRUE(shell.ok()) << shell.error();
        m_machine->runFor(300);
    }

    /// Answers the first query (which always repaints) and the second (the first that reads the
    /// levels from the registry instead of measuring them), so that the next seven queries
    /// compare registry values only.
    void settle() {
        query();
        query();
    }

    /// Queries until neither of the next `ahead` queries is one on which the item measures the
    /// battery and memory itself (its first and every eighth after), so that those compare
    /// registry values only.
    void skipMeasuringQueries(int ahead) {
        auto measuring = [&] {
            for (int i = 0; i < ahead; ++i) {
                if ((m_queries + i) % 8 == 0)
                    return true;
            }
            return false;
        };
        while (measuring())
            query();
    }

    HWND todayWindow() { return m_machine->findWindow(u"DesktopExplorerWindow", std::nullopt); }

    /// The item windows of class "PALKToday" among the Today screen's children.
    std::vector<HWND> itemWindows() {
        std::vector<HWND> found;
        HWND today = todayWindow();
        m_machine->execute([&] {
            for (HWND child = GetWindow(today, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                WCHAR name[64] = {};
                GetClassName(child, name, 64);
                if (std::u16string_view(name) == u"PALKToday")
                    found.push_back(child);
            }
        });
        return found;
    }

    HWND itemWindow() {
        std::vector<HWND> items = itemWindows();
        return items.size() == 1 ? items.front() : nullptr;
    }

    /// Sends the item a refresh query with a record of the given height; its answer.
    LRESULT query(DWORD heightPx = 60) {
        ++m_queries;
        m_record.cyp = heightPx;
        m_record.fEnabled = TRUE;
        auto answer = m_machine->send(itemWindow(), QUERY_REFRESH, reinterpret_cast<WPARAM>(&m_record), 0);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : -1;
    }

    RECT itemRect() {
        RECT rect{};
        HWND item = itemWindow();
        m_machine->execute([&] { GetWindowRect(item, &rect); });
        return rect;
    }

    /// A tap at (x, y) of the item's client area.
    void tap(int x, int y) {
        RECT rect = itemRect();
        m_machine->stylus(platform::StylusAction::Down, rect.left + x, rect.top + y);
        m_machine->runFor(50);
        m_machine->stylus(platform::StylusAction::Up, rect.left + x, rect.top + y);
        m_machine->runFor(50);
    }

    /// The strip's pixels as the screen shows them, after it repainted.
    std::vector<std::uint32_t> itemPixels() {
        HWND item = itemWindow();
        m_machine->execute([&] { InvalidateRect(item, nullptr, TRUE); });
        m_machine->runFor(10);
        RECT rect = itemRect();
        platform::ScreenImage screen = m_machine->screenImage();
        std::vector<std::uint32_t> pixels;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                pixels.push_back(screen.pixels[static_cast<std::size_t>(y * screen.width + x)]);
        return pixels;
    }

    /// Where two pictures of the strip first differ, as "(x, y)", or "" when they are the same.
    static std::string firstDifference(const std::vector<std::uint32_t>& a,
                                       const std::vector<std::uint32_t>& b) {
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i] != b[i])
                return "(" + std::to_string(i % 240) + ", " + std::to_string(i / 240) + ")";
        }
        return a.size() == b.size() ? "" : "sizes differ";
    }

    /// The colour at (x, y) of the item's client area, as 0xRRGGBB.
    std::uint32_t itemPixel(int x, int y) {
        RECT rect = itemRect();
        platform::ScreenImage screen = m_machine->screenImage();
        return screen.pixels[static_cast<std::size_t>((rect.top + y) * screen.width + rect.left + x)] &
               0xFFFFFF;
    }

    void setText(const std::u16string& name, const std::u16string& value,
                 const std::u16string& key = NORV_KEY) {
        setRegistryText(*m_machine, HKEY_CURRENT_USER, key, name, value);
    }

    void setNumber(const std::u16string& name, DWORD value, const std::u16string& key = NORV_KEY) {
        m_machine->execute([&] {
            HKEY opened = nullptr;
            RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                           nullptr);
            RegSetValueEx(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
            RegCloseKey(opened);
        });
    }

    void deleteValue(const std::u16string& name, const std::u16string& key = NORV_KEY) {
        m_machine->execute([&] {
            HKEY opened = nullptr;
            if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS) {
                RegDeleteValue(opened, name.c_str());
                RegCloseKey(opened);
            }
        });
    }

    std::size_t eventCount() { return m_machine->events().added(); }

    std::vector<std::string> events(const std::string& start, std::size_t from) {
        return eventsStartingWith(*m_machine, start, from);
    }

    TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    TODAYLISTITEM m_record{};
    int m_queries = 0;
};

} // namespace testing_support
