// The window system's and GDI's state belongs to the machine that made it: two machines running
// side by side each count their own class atoms and know only their own menus and objects.
#include <gtest/gtest.h>

#include "kernel/attachments.h"
#include "platform/platform.h"
#include "support/booted_machine.h"

namespace {

using testing_support::bootFreshImage;
using testing_support::TemporaryFolder;

LRESULT plainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

struct WhatAMachineMade {
    ATOM firstAtom = 0;
    HMENU menu = nullptr;
    HBRUSH brush = nullptr;
};

WhatAMachineMade makeState(platform::Machine& machine) {
    WhatAMachineMade made;
    machine.execute([&] {
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = plainProcedure;
        windowClass.lpszClassName = u"Plain";
        made.firstAtom = RegisterClass(&windowClass);
        made.menu = CreatePopupMenu();
        AppendMenu(made.menu, MF_STRING, 1, u"One");
        made.brush = CreateSolidBrush(RGB(1, 2, 3));
    });
    return made;
}

TEST(MachineStateTest, TwoMachinesSideBySideKeepTheirOwnMenusObjectsAndAtoms) {
    TemporaryFolder redFolder;
    TemporaryFolder blueFolder;
    auto red = bootFreshImage(redFolder.path() / "image");
    ASSERT_TRUE(red.ok()) << (red.ok() ? "" : red.error());
    auto blue = bootFreshImage(blueFolder.path() / "image");
    ASSERT_TRUE(blue.ok()) << (blue.ok() ? "" : blue.error());

    WhatAMachineMade redMade = makeState(*red.value());
    blue.value()->execute([&] {
        EXPECT_EQ(GetMenuItemCount(redMade.menu), -1);
        LOGBRUSH info{};
        EXPECT_EQ(GetObject(redMade.brush, sizeof(info), &info), 0);
    });
    WhatAMachineMade blueMade = makeState(*blue.value());
    EXPECT_NE(redMade.firstAtom, 0);
    EXPECT_EQ(blueMade.firstAtom, redMade.firstAtom); // each machine counts from the start

    // Each still has its own.
    red.value()->execute([&] {
        EXPECT_EQ(GetMenuItemCount(redMade.menu), 1);
        LOGBRUSH info{};
        ASSERT_EQ(GetObject(redMade.brush, sizeof(info), &info), static_cast<int>(sizeof(info)));
        EXPECT_EQ(info.lbColor, RGB(1, 2, 3));
    });
}

// What the machine's teardown relies on: an area's state may still use the state of the areas it
// was built on while it goes (the tray destroys its icons through GDI's tables).
struct BuiltFirst {
    int uses = 0;
};
struct BuiltOnIt {
    platform::kernel::Attachments* holder = nullptr;
    bool* sawItWhole = nullptr;
    ~BuiltOnIt() {
        BuiltFirst* first = holder->find<BuiltFirst>();
        *sawItWhole = first && ++first->uses == 1;
    }
};

TEST(MachineStateTest, StateGoesNewestFirstAndCanUseOlderStateWhileItGoes) {
    bool sawItWhole = false;
    {
        platform::kernel::Attachments attachments;
        attachments.get<BuiltFirst>([] { return new BuiltFirst(); });
        attachments.get<BuiltOnIt>([&] { return new BuiltOnIt{&attachments, &sawItWhole}; });
    }
    EXPECT_TRUE(sawItWhole);
}

} // namespace
