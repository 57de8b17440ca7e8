// Menus as objects: building, reading and changing them, and handles that are stale or forged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace {

// Menus are built with AppendMenu and read back by position or command id, without a window or a
// booted machine in the tests themselves. The tests follow ownership through MF_POPUP: an attached
// popup is searched by command through its parent and destroyed with it. They then check that
// stale, invented and null handles give each call's own failure value and leave live menus
// untouched. This helper builds its string from the returned length, so a failed lookup yields an
// empty string.
std::u16string menuString(HMENU menu, UINT item, UINT flags) {
    WCHAR text[64] = {};
    int length = GetMenuString(menu, item, text, 64, flags);
    return std::u16string(text, static_cast<std::size_t>(length));
}

TEST(MenusApi, ItemsAreReadByPositionOrByCommandInSubmenusToo) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(file, MF_STRING, 100, u"Open"));
    ASSERT_TRUE(AppendMenu(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(file, MF_STRING | MF_GRAYED | MF_CHECKED, 101, u"Save"));
    // With MF_POPUP the id argument carries the submenu's handle. From here bar owns file, so the
    // single DestroyMenu(bar) at the end covers both.
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"File"));
    ASSERT_TRUE(AppendMenu(bar, MF_STRING, 200, u"Help"));

    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetSubMenu(bar, 0), file);
    // Position 1 is a plain command and position 2 is past the end; both answer null.
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);
    EXPECT_EQ(GetSubMenu(bar, 2), nullptr);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu) << "a popup has no command id";
    EXPECT_EQ(GetMenuItemID(bar, 1), 200u);
    EXPECT_EQ(GetMenuItemID(file, 2), 101u);
    // The menu has three items, so position 3 is past the end and gives the same answer as a popup
    // item.
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);

    EXPECT_EQ(menuString(bar, 0, MF_BYPOSITION), u"File");
    EXPECT_EQ(menuString(bar, 101, MF_BYCOMMAND), u"Save") << "found in the submenu";
    EXPECT_EQ(GetMenuString(bar, 100, nullptr, 0, MF_BYCOMMAND), 4) << "the length without a buffer";
    WCHAR shortBuffer[3];
    // A buffer of three holds two characters and the terminator, so "Open" is cut to "Op" and the
    // count leaves out the terminator.
    EXPECT_EQ(GetMenuString(bar, 100, shortBuffer, 3, MF_BYCOMMAND), 2);
    EXPECT_EQ(std::u16string(shortBuffer), u"Op");

    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_CHECKED));
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // For a popup the submenu's item count sits in the high byte: three items give 3 << 8 = 0x300,
    // combined with MF_POPUP.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (3 << 8)));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), 0xFFFFFFFFu);

    // EnableMenuItem answers the previous state, or -1 for an item that is not there.
    EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // Enabling clears the grayed state but keeps the check mark.
    EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_DISABLED), MF_ENABLED);
    // The answer is the state set by the line before, so these calls depend on their order.
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYPOSITION | MF_GRAYED), MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(bar, 5, MF_BYPOSITION | MF_GRAYED), -1);

    EXPECT_TRUE(DestroyMenu(bar));
}

TEST(MenusApi, DestroyedAndForgedHandlesFailWithoutReachingAnotherMenu) {
    HMENU bar = CreateMenu();
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 1, u"Inner");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"Outer");
    ASSERT_TRUE(DestroyMenu(bar));

    // The popup went with its menu; a new menu may take a freed slot, but not the old handles.
    HMENU reused = CreatePopupMenu();
    AppendMenu(reused, MF_STRING, 2, u"New");
    // Two destroyed handles, an invented one and null must all fail alike.
    for (HMENU stale :
         {bar, popup, reinterpret_cast<HMENU>(std::uintptr_t{0x1234}), static_cast<HMENU>(nullptr)}) {
        // Cleared on each pass so that an error left by the previous handle cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(GetMenuItemCount(stale), -1);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
        EXPECT_FALSE(AppendMenu(stale, MF_STRING, 3, u"x"));
        EXPECT_FALSE(DestroyMenu(stale));
        EXPECT_EQ(EnableMenuItem(stale, 0, MF_BYPOSITION), -1);
        EXPECT_EQ(GetMenuItemID(stale, 0), 0xFFFFFFFFu);
        EXPECT_EQ(GetMenuString(stale, 0, nullptr, 0, MF_BYPOSITION), 0);
        EXPECT_EQ(GetMenuState(stale, 0, MF_BYPOSITION), 0xFFFFFFFFu);
        EXPECT_EQ(GetSubMenu(stale, 0), nullptr);
    }
    // Still one item: the "x" appended through the stale handles did not land in the new menu.
    EXPECT_EQ(GetMenuItemCount(reused), 1);
    EXPECT_TRUE(DestroyMenu(reused));
}

TEST(MenusApi, AMenuCannotBecomeItsOwnSubmenu) {
    HMENU outer = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"Inner"));
    EXPECT_FALSE(AppendMenu(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), u"Self"));
    // inner already hangs under outer, so accepting this would close a cycle, and a walk down the
    // submenus would never end.
    EXPECT_FALSE(AppendMenu(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), u"Loop"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(AppendMenu(outer, MF_POPUP, 0x1234, u"Forged"));
    // The refused calls must leave both menus as they were: inner empty, outer with its one item.
    EXPECT_EQ(GetMenuItemCount(inner), 0);
    EXPECT_EQ(GetMenuItemCount(outer), 1);
    EXPECT_TRUE(DestroyMenu(outer));
    EXPECT_EQ(GetMenuItemCount(inner), -1);
}

} // namespace
