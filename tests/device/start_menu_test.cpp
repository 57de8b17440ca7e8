// The Start menu reads the Start Menu folder each time it opens: a shortcut file added shows (in
// name order), one removed goes, and the one chosen starts its target with its arguments.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "device/image.h"
#include "platform/host/popup_menu.h"
#include "platform/host/utf.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

using testing_support::BootedMachine;

namespace {

std::vector<std::u16string> g_commandLines;

int notesProgram(HINSTANCE, LPCWSTR commandLine) {
    g_commandLines.emplace_back(commandLine ? commandLine : u"");
    return 0;
}

class StartMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_commandLines.clear();
        machine->registerBuiltin(u"\\Windows\\notes.exe", notesProgram);
        ASSERT_TRUE(device::startShell(*machine).ok());
        machine->runFor(100);
    }

    void tap(int x, int y) {
        machine->stylus(platform::StylusAction::Down, x, y);
        machine->stylus(platform::StylusAction::Up, x, y);
    }

    /// Opens the Start menu and gives the texts of its top level, separators as "-".
    std::vector<std::string> openMenu() {
        tap(10, 10);
        std::vector<std::string> texts;
        machine->execute([&] {
            for (const auto& item : platform::user::openPopupMenuItems()) {
                texts.push_back(item.separator ? "-" : platform::toUtf8(item.text));
            }
        });
        return texts;
    }

    void choose(std::u16string_view text) {
        std::optional<platform::user::OpenMenuItem> item;
        machine->execute([&] { item = platform::user::findOpenPopupMenuItem(text); });
        ASSERT_TRUE(item.has_value());
        tap((item->screenRect.left + item->screenRect.right) / 2,
            (item->screenRect.top + item->screenRect.bottom) / 2);
        machine->runFor(100);
    }

    BootedMachine machine;
};

TEST_F(StartMenuTest, TheFolderIsReadEachTimeAndTheChosenShortcutStartsWithItsArguments) {
    const std::vector<std::string> before{"Calendar", "Contacts", "Tasks", "-", "Programs", "Settings"};
    EXPECT_EQ(openMenu(), before);
    tap(200, 300); // away from the menu: it closes, nothing starts
    machine->runFor(100);

    machine->execute([] {
        const std::string text = "29#\\Windows\\notes.exe \"to do\" -n\r\n";
        HANDLE file = CreateFile(u"\\Windows\\Start Menu\\notes.lnk", GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
        DeleteFile(u"\\Windows\\Start Menu\\Tasks.lnk");
        // Not a shortcut file: left out.
        HANDLE other = CreateFile(u"\\Windows\\Start Menu\\readme.txt", GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        CloseHandle(other);
    });
    const std::vector<std::string> after{"Calendar", "Contacts", "notes", "-", "Programs", "Settings"};
    EXPECT_EQ(openMenu(), after);
    choose(u"notes");
    ASSERT_EQ(g_commandLines.size(), 1u);
    EXPECT_EQ(platform::toUtf8(g_commandLines[0]), "\"to do\" -n");
}

} // namespace
