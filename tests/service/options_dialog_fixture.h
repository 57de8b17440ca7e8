// A booted handset with the resident program running, and what a test needs to drive its Options
// dialog as a user does: the Options message, taps on tabs, controls and rows, the title bar's ok
// and the close that cancels; and to read the settings and the shortcut list from the registry.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/machine.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/registry_values.h"
#include "support/resident_machine.h"
#include "support/window_queries.h"

namespace options_testing {

const UINT MSG_OPTIONS_FOREGROUND = 1124;
// As the wParam of WM_COMMAND this splits into id 1, IDOK, in the low word and 0x1000 in the high
// word, where a plain button click carries BN_CLICKED, 0.
const WPARAM TITLE_OK = 0x10000001;
const std::u16string MAIN_KEY = u"Software\\Norv\\NorvPlus";

// TITLE, SEPARATOR and TABS are left out of PAGE_CONTROLS because they stay visible on every page.
const int TITLE = 1041;
const int SEPARATOR = 1042;
const int TABS = 1038;
const int ALARM = 1000;
const int GPRS = 1001;
const int CALCULATOR = 1009;
const int VIBRATE = 1010;
const int SHOW_DATE = 1012;
const int MESSENGER_ON_GPRS = 1029;
const int APPLICATION_LIST = 1043;
const int LARGE_ICONS = 1044;
const int ADD = 1045;
const int DELETE_BUTTON = 1046;
const int ABOUT_TEXT = 1063;

// The page controls, page by page, as the tab strip shows them.
const std::vector<std::vector<int>> PAGE_CONTROLS = {
    {1037, 1000, 1001, 1002, 1005, 1006, 1028},
    {1036, 1007, 1008, 1009, 1003, 1004},
    {1039, 1010, 1011, 1012, 1013, 1029, 1020},
    {1048, 1043, 1045, 1046, 1044},
    {1069, 1063},
};

// Three built-in entries, shown as "Today", "Regional Settings" and "Remove Programs".
const char* const THREE_SHORTCUTS = "key HKCU\\Software\\Norv\\NorvPlus\n"
                                    "value \"NoOfApp\" dword 3\n"
                                    "value \"App0\" sz \"*.1\"\n"
                                    "value \"App1\" sz \"*.2\"\n"
                                    "value \"App2\" sz \"*.3\"\n";

// A test calls boot first, then openOptions, and passes the handle it gets to the other helpers.
// Taps go to screen positions, not to windows, so a control's page must be showing before the
// control is tapped.
class OptionsDialog : public ::testing::Test {
  protected:
    // A seed passed here replaces the default one, so a test that wants every option on as well
    // joins the two strings. A failed assertion leaves only this method, not the test that called
    // it.
    void boot(const std::string& registrySeed = std::string(testing_support::EVERY_OPTION_ON)) {
        m_image = m_folder.path() / "image";
        auto booted = testing_support::bootForResidentProgram(m_image, registrySeed);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\taskbar.exe", u"").ok());
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\today.exe", u"").ok());
        m_machine->runFor(500);
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\norvplus.exe", u"").ok());
        m_machine->runFor(10500);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    // The quick menu's Options line posts this; the main window then runs the dialog modally.
    HWND openOptions() {
        // Posted, not sent: a send could not return before the modal dialog ended, and the test
        // would never get to drive it.
        m_machine->post(m_mainWindow, MSG_OPTIONS_FOREGROUND, 0, 0);
        m_machine->runFor(300);
        HWND dialog = m_machine->foregroundWindow();
        // An ASSERT cannot be used in a method that returns a value, so a wrong window is reported
        // here and its handle still returned.
        EXPECT_EQ(windowText(dialog), u"Options");
        return dialog;
    }

    // A send that fails marks the test as failed and answers 0, which callers then read as no rows
    // or an unticked box.
    LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto answer = m_machine->send(window, message, wParam, lParam);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : 0;
    }

    // Chosen when lParam is a pointer; a literal 0 goes to the overload above. The structure
    // pointed to is filled in by the time the call returns, so a local will do.
    template <typename T> LRESULT send(HWND window, UINT message, WPARAM wParam, T* pointer) {
        return send(window, message, wParam, reinterpret_cast<LPARAM>(pointer));
    }

    HWND item(HWND dialog, int id) { return testing_support::dialogItem(*m_machine, dialog, id); }

    bool visible(HWND window) { return testing_support::windowVisible(*m_machine, window); }

    bool exists(HWND window) { return testing_support::windowExists(*m_machine, window); }

    std::u16string windowText(HWND window) { return testing_support::windowText(*m_machine, window); }

    RECT screenRect(HWND window) { return testing_support::screenRect(*m_machine, window); }

    void tapAt(int x, int y) {
        m_machine->stylus(platform::StylusAction::Down, x, y);
        m_machine->stylus(platform::StylusAction::Up, x, y);
        m_machine->runFor(100);
    }

    // A tap in the middle of a control, as the user gives it.
    void tapControl(HWND dialog, int id) {
        RECT rect = screenRect(item(dialog, id));
        tapAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    // A tap on the tab of a page.
    void showPage(HWND dialog, int page) {
        HWND tabs = item(dialog, TABS);
        RECT rect = {};
        send(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(page), &rect);
        POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // The tab's rectangle is in the strip's client coordinates, while the stylus takes screen
        // ones. With the strip at (0, 200), a tab spanning 40 to 80 by 0 to 20 is tapped at (60,
        // 210).
        m_machine->execute([&] { ClientToScreen(tabs, &middle); });
        tapAt(middle.x, middle.y);
    }

    // Asks the control itself, so it also works for a box on a page that is not showing.
    bool ticked(HWND dialog, int id) { return send(item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    void ok(HWND dialog) {
        m_machine->post(dialog, WM_COMMAND, TITLE_OK, 0);
        m_machine->runFor(500);
    }

    // Closing the dialog is its cancel.
    void close(HWND dialog) {
        m_machine->post(dialog, WM_CLOSE, 0, 0);
        m_machine->runFor(500);
    }

    std::vector<std::u16string> rows(HWND list) {
        std::vector<std::u16string> texts;
        int count = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            // A fresh buffer for each row keeps one row's text from being taken for the next
            // one's.
            WCHAR text[300] = {};
            LVITEM lvItem = {};
            lvItem.pszText = text;
            lvItem.cchTextMax = 300;
            send(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), &lvItem);
            texts.push_back(text);
        }
        return texts;
    }

    void tapRow(HWND list, int row) {
        RECT rect = {};
        // LVM_GETITEMRECT reads the wanted part of the row from left before overwriting the
        // rectangle; left at 0 it would mean the whole row, LVIR_BOUNDS.
        rect.left = LVIR_LABEL;
        send(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), &rect);
        POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        m_machine->execute([&] { ClientToScreen(list, &middle); });
        tapAt(middle.x, middle.y);
    }

    std::optional<std::u16string> text(const std::u16string& name) {
        return testing_support::registryText(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, name);
    }

    std::optional<DWORD> number(const std::u16string& name) {
        return testing_support::registryNumber(*m_machine, HKEY_CURRENT_USER, MAIN_KEY, name);
    }

    std::vector<std::u16string> storedList() {
        std::vector<std::u16string> entries;
        std::optional<DWORD> count = number(u"NoOfApp");
        // A missing count gives an empty list, just as a count of 0 does. A gap keeps its place:
        // with a count of 3 and no App1 the result is App0, "(none)", App2.
        for (DWORD i = 0; count && i < *count; ++i)
            entries.push_back(text(u"App" + platform::fromUtf8(std::to_string(i))).value_or(u"(none)"));
        return entries;
    }

    // Declared before the machine, so destroyed after it: the image folder outlives the machine
    // booted from it.
    testing_support::TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_mainWindow = nullptr;
};

} // namespace options_testing
