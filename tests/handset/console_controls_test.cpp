// The console's view of a page with a tab strip and a tree of check boxes: each shown with its
// items, and set as a user would, by a tap on a tab (the page hears of it) or on an item's box.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

// For a child window the menu parameter of CreateWindowEx carries the control's id, which is the
// number the scripts name it by.
HMENU idOf(int id) {
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
}

// The page counts the tab changes it is told of in its window text.
LRESULT pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A tab control sends this when the user changes the tab, not when a program sets the
    // selection by message, so the new title proves a real tap.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
        SetWindowText(window, u"Page changed");
        return 0;
    }
    // Ends the GetMessage loop in pageEntry, and the program with it.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Siblings are kept in alphabetical order whatever the order of the calls, so "Games" is listed
// ahead of "Programs" although it goes in later. The cast is needed because the structure serves
// reading as well and takes a writable pointer.
HTREEITEM insert(HWND tree, HTREEITEM parent, const char16_t* text) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(text);
    return TreeView_InsertItem(tree, &insert);
}

int pageEntry(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = pageProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"PageWindow";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&windowClass);
    HWND page = CreateWindowEx(0, u"PageWindow", u"Page", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                               instance, nullptr);
    HWND tabs = CreateWindowEx(0, WC_TABCONTROL, u"Tab1", WS_CHILD | WS_VISIBLE | TCS_BOTTOM | TCS_FOCUSNEVER,
                               0, 240, 240, 23, page, idOf(1038), instance, nullptr);
    for (const char16_t* name : {u"Indicators", u"Others"}) {
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(name);
        // The current count as the index appends, which keeps the tabs in the order of the list.
        TabCtrl_InsertItem(tabs, TabCtrl_GetItemCount(tabs), &item);
    }
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, u"Tree1",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                   TVS_LINESATROOT | TVS_CHECKBOXES,
                               8, 8, 200, 150, page, idOf(1049), instance, nullptr);
    // The returned handles become the parents of later items, so each parent has to go in before
    // its children.
    HTREEITEM programs = insert(tree, TVI_ROOT, u"Programs");
    insert(tree, TVI_ROOT, u"Games");
    HTREEITEM tools = insert(tree, programs, u"Tools");
    insert(tree, tools, u"Notes");
    SetForegroundWindow(page);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

class ConsoleControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The entry has to be registered under its path before the script can launch it.
        m_machine->registerBuiltin(u"\\Windows\\page.exe", pageEntry);
        ASSERT_EQ(run("launch page.exe\nidle\n").status, 0);
    }
    testing_support::ScriptRun run(const std::string& script) {
        return testing_support::runScript(*m_machine, script);
    }

    // Built anew for each test, so the controls start with the first tab selected and every box
    // clear.
    testing_support::BootedMachine m_machine;
};

TEST_F(ConsoleControlsTest, ATabControlShowsItsTabsAndIsSetByATapThePageHearsOf) {
    EXPECT_EQ(run("control 1038\n").out, "control 1038 SysTabControl32 \"Tab1\"\ntabs 2 selection 0\n"
                                         "tab 0 \"Indicators\"\ntab 1 \"Others\"\n");
    auto set = run("control 1038 set 1\nexpect window PageWindow \"Page changed\" at 0,26,240,268\n");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_NE(run("control 1038\n").out.find("selection 1"), std::string::npos);
    // Only tabs 0 and 1 exist, so the command fails.
    EXPECT_EQ(run("control 1038 set 5\n").status, 1);
}

TEST_F(ConsoleControlsTest, ATreeViewShowsEveryItemAndIsSetByATapOnAnItemsBox) {
    // The number ahead of each name is its depth. Image 1 is a clear box and image 2 a ticked one,
    // as TVS_CHECKBOXES numbers its state images.
    EXPECT_EQ(run("control 1049\n").out, "control 1049 SysTreeView32 \"Tree1\"\nitems 4\n"
                                         "item 0 \"Games\" image 1\nitem 0 \"Programs\" image 1\n"
                                         "item 1 \"Tools\" image 1\nitem 2 \"Notes\" image 1\n");
    auto set = run("control 1049 set \"Programs\\Tools\\Notes\"\n");
    EXPECT_EQ(set.status, 0) << set.err;
    // An item must be on show to be tapped, so both of its ancestors are now expanded. Only the
    // last item on the path is ticked; its parents stay at image 1.
    EXPECT_EQ(run("control 1049\n").out, "control 1049 SysTreeView32 \"Tree1\"\nitems 4\n"
                                         "item 0 \"Games\" image 1\nitem 0 \"Programs\" image 1 expanded\n"
                                         "item 1 \"Tools\" image 1 expanded\nitem 2 \"Notes\" image 2\n");
    EXPECT_EQ(run("control 1049 set \"Programs\\Missing\"\n").status, 1);
}

} // namespace
