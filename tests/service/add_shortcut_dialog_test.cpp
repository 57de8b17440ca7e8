// The Add Application Shortcut dialog, opened from the Options dialog's
// Applications page over a device image with shortcut files, programs and
// documents of the test's own: what its tree lists under its four roots, what
// the ticked items add to the shortcut list, and what the Options dialog then
// stores.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "options_dialog_fixture.h"

namespace {

using namespace options_testing;

// Control ids of the Add dialog, looked up with item(): the tree, and the heading that goes with
// it.
const int TREE = 1049;
const int TREE_TITLE = 1050;

// The tests here share one route: boot(), then any files the case needs, then openOptions() and
// openAdd(), and at the end ok() on the Add dialog before ok() on the Options dialog below it. The
// tree is read and ticked by window messages, and items are found by their texts, so a case
// depends on what the dialog lists and not on handles or positions.
class AddShortcutDialog : public OptionsDialog {
  protected:
    // A file of the device, written through the image's folder before the dialog
    // lists it.
    void writeFile(const std::string& devicePath, const std::string& content = "9#\\Windows\\calc.exe\r\n") {
        // devicePath has to be relative, without a leading slash: joining an absolute path would
        // replace the image folder instead of extending it.
        std::filesystem::path path = m_image / platform::kImageFilesFolder / devicePath;
        // An ofstream creates the file but not the folders above it. Folders that are already
        // there are accepted.
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps \r\n as written, and the temporary stream is closed at the end of the
        // statement, so the content is on disk when the dialog looks.
        std::ofstream(path, std::ios::binary) << content;
    }

    // The Applications page's Add button; the Add dialog opens over the Options
    // dialog.
    HWND openAdd(HWND options) {
        showPage(options, 3);
        // Posted: the button's click runs the Add dialog modally and answers only
        // once it closed.
        m_machine->post(item(options, ADD), BM_CLICK, 0, 0);
        // The click is still in the queue here. Running the machine lets the dialog open and come
        // to the foreground, where the next line picks it up.
        m_machine->runFor(300);
        HWND dialog = m_machine->foregroundWindow();
        EXPECT_EQ(windowText(dialog), u"Add Application Shortcut");
        return dialog;
    }

    HWND tree(HWND dialog) { return item(dialog, TREE); }

    // One step through the tree. The code is a TVGN_ value; from plays no part for TVGN_ROOT, and
    // null comes back when there is no such item, which ends the loops below.
    HTREEITEM next(HWND treeView, HTREEITEM from, UINT code) {
        return reinterpret_cast<HTREEITEM>(
            send(treeView, TVM_GETNEXTITEM, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(from)));
    }

    // The control writes into the caller's buffer, at most 300 characters with the terminator. The
    // buffer starts zeroed, so a read that writes nothing gives an empty text.
    std::u16string itemText(HWND treeView, HTREEITEM treeItem) {
        WCHAR text[300] = {};
        TVITEM read = {};
        read.mask = TVIF_HANDLE | TVIF_TEXT;
        read.hItem = treeItem;
        read.pszText = text;
        read.cchTextMax = 300;
        send(treeView, TVM_GETITEM, 0, &read);
        return text;
    }

    // The texts of an item's children (of the roots for none), in display order.
    std::vector<std::u16string> children(HWND treeView, HTREEITEM parent) {
        std::vector<std::u16string> texts;
        // A null parent stands for the level above the roots. The roots are siblings of each
        // other, so the same TVGN_NEXT walk serves them and the children of an item.
        HTREEITEM child =
            parent == nullptr ? next(treeView, nullptr, TVGN_ROOT) : next(treeView, parent, TVGN_CHILD);
        for (; child != nullptr; child = next(treeView, child, TVGN_NEXT))
            texts.push_back(itemText(treeView, child));
        return texts;
    }

    // Gives the first direct child with exactly this text. A miss is recorded as a failure naming
    // the text, and the null result lets the caller go on to its own check.
    HTREEITEM child(HWND treeView, HTREEITEM parent, const std::u16string& text) {
        HTREEITEM found =
            parent == nullptr ? next(treeView, nullptr, TVGN_ROOT) : next(treeView, parent, TVGN_CHILD);
        for (; found != nullptr; found = next(treeView, found, TVGN_NEXT)) {
            if (itemText(treeView, found) == text)
                return found;
        }
        ADD_FAILURE() << "no item " << platform::toUtf8(text);
        return nullptr;
    }

    // The item at a path of texts from a root.
    HTREEITEM at(HWND treeView, const std::vector<std::u16string>& path) {
        // Starting from null makes the first text a root: {"Programs", "Tools"} finds Programs
        // among the roots, then Tools among its children.
        HTREEITEM found = nullptr;
        for (const std::u16string& text : path) {
            found = child(treeView, found, text);
            // Without this stop the next text would be looked up with a null parent, that is among
            // the roots again.
            if (found == nullptr)
                return nullptr;
        }
        return found;
    }

    // The state image index sits in bits 12 to 15 of the item state, so 0x2000 gives 2. Index 0
    // means no check box, 1 an empty box and 2 a ticked one.
    UINT checkState(HWND treeView, HTREEITEM treeItem) {
        return static_cast<UINT>(send(treeView, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(treeItem),
                                      TVIS_STATEIMAGEMASK)) >>
               12;
    }

    // Sets the ticked state image directly instead of tapping the box. The state mask limits the
    // change to the check box bits and leaves the item's other states alone.
    void tick(HWND treeView, HTREEITEM treeItem) {
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_NE(treeItem, nullptr);
        TVITEM change = {};
        change.mask = TVIF_HANDLE | TVIF_STATE;
        change.hItem = treeItem;
        change.state = INDEXTOSTATEIMAGEMASK(2);
        change.stateMask = TVIS_STATEIMAGEMASK;
        send(treeView, TVM_SETITEM, 0, &change);
    }
};

TEST_F(AddShortcutDialog, TheTreeListsItsFourRootsSortedWithoutCheckBoxesUnderABlueHeading) {
    boot();
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    EXPECT_EQ(children(treeView, nullptr),
              (std::vector<std::u16string>{u"Games", u"My Documents", u"Programs", u"Settings"}));
    // State 0 differs from 1: a root has no box at all, not an empty one.
    for (HTREEITEM root = next(treeView, nullptr, TVGN_ROOT); root != nullptr;
         root = next(treeView, root, TVGN_NEXT))
        EXPECT_EQ(checkState(treeView, root), 0u) << platform::toUtf8(itemText(treeView, root));
    // The built-in items, sorted; WLAN only when its program is there, which it
    // is not here.
    EXPECT_EQ(children(treeView, at(treeView, {u"Settings"})),
              (std::vector<std::u16string>{u"Add Ringtone", u"Backlight", u"Beam", u"Bluetooth",
                                           u"Button Lock", u"Connections", u"Regional Settings",
                                           u"Remove Programs", u"Screen", u"Today"}));
    // Beam is already in the shortcut list, yet its box starts empty: the ticks stand for items to
    // add, not for what the list holds.
    EXPECT_EQ(checkState(treeView, at(treeView, {u"Settings", u"Beam"})), 1u);
    // The font handles are compared: the heading has a font other than the dialog's own.
    EXPECT_EQ(send(item(dialog, TREE_TITLE), WM_GETFONT, 0, 0) != send(dialog, WM_GETFONT, 0, 0), true);
    ok(dialog);
    // Closing the Add dialog must leave the Options dialog under it open.
    EXPECT_TRUE(exists(options));
    ok(options);
}

TEST_F(AddShortcutDialog, EachFileIsListedOnceUnderItsRootAndEmptyFoldersAndIconFilesAreLeftOut) {
    boot();
    writeFile("Windows/Start Menu/Calculator.lnk");
    writeFile("Windows/Start Menu/icon.lnk");
    writeFile("Windows/Start Menu/Programs/Games/Solitaire.lnk");
    writeFile("Windows/Start Menu/Programs/Games/Cards/Hearts.lnk");
    writeFile("Windows/Start Menu/Programs/Tools/Notes.lnk");
    // A file without an extension; the check of the Tools folder below expects it to be left out.
    writeFile("Windows/Start Menu/Programs/Tools/README");
    std::filesystem::create_directories(m_image / platform::kImageFilesFolder /
                                        "Windows/Start Menu/Programs/Empty");
    writeFile("My Documents/letter.txt", "Dear");
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    std::vector<std::u16string> programs = children(treeView, at(treeView, {u"Programs"}));
    // Calculator.lnk is in both the Start Menu and Programs folders: listed once.
    // The games folder has its own root; the empty folder is gone.
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Calculator"), 1);
    // This is the folder's own name. Its contents are looked for under the Games root further
    // down.
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Games"), 0);
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Empty"), 0);
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"icon"), 0);
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Tools"), 1);
    // Contacts is not written by this test; it comes with the image.
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Contacts"), 1);
    // The shortcut is shown without its .lnk, and README does not appear.
    EXPECT_EQ(children(treeView, at(treeView, {u"Programs", u"Tools"})),
              (std::vector<std::u16string>{u"Notes"}));
    // A folder has no check box, just like a root, so it cannot be ticked as a whole.
    EXPECT_EQ(checkState(treeView, at(treeView, {u"Programs", u"Tools"})), 0u);
    // Cards is a subfolder and Solitaire a shortcut. Hearts, one level deeper, belongs to Cards
    // and so is not among these direct children.
    EXPECT_EQ(children(treeView, at(treeView, {u"Games"})),
              (std::vector<std::u16string>{u"Cards", u"Solitaire"}));
    // A document keeps its extension in the tree, unlike a shortcut or a program.
    EXPECT_EQ(children(treeView, at(treeView, {u"My Documents"})),
              (std::vector<std::u16string>{u"letter.txt"}));
    ok(dialog);
    ok(options);
}

TEST_F(AddShortcutDialog, TickedItemsAddTheirEntriesAndTheOptionsDialogStoresThem) {
    boot();
    writeFile("Windows/Start Menu/Programs/Tools/Notes.lnk");
    // The item is listed by its file name, so the content need not be a real program.
    writeFile("Windows/Start Menu/Programs/Tools/calc.exe", "not a program");
    writeFile("Windows/Start Menu/Programs/Games/Solitaire.lnk");
    writeFile("Windows/Start Menu/Programs/Games/chess.exe", "not a program");
    writeFile("My Documents/letter.txt", "Dear");
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    // The order of ticking has no effect on the order stored: the Programs items are ticked before
    // the Games ones but come after them in the result.
    tick(treeView, at(treeView, {u"Programs", u"Tools", u"Notes"}));
    tick(treeView, at(treeView, {u"Programs", u"Tools", u"calc"}));
    tick(treeView, at(treeView, {u"Programs", u"Contacts"}));
    tick(treeView, at(treeView, {u"Games", u"Solitaire"}));
    tick(treeView, at(treeView, {u"Games", u"chess"}));
    tick(treeView, at(treeView, {u"My Documents", u"letter.txt"}));
    tick(treeView, at(treeView, {u"Settings", u"Screen"}));
    // Already in the list: Beam, and File Explorer under Programs.
    tick(treeView, at(treeView, {u"Settings", u"Beam"}));
    tick(treeView, at(treeView, {u"Programs", u"File Explorer"}));
    // Nine items are ticked and two of them are in the list already, so seven are added: 5 + 7 =
    // 12.
    ok(dialog);
    EXPECT_FALSE(exists(dialog));
    ASSERT_TRUE(exists(options));
    // Appended in the tree's order, after the five default entries.
    EXPECT_EQ(rows(item(options, APPLICATION_LIST)).size(), 12u);
    ok(options);
    std::vector<std::u16string> stored = storedList();
    // Must hold before the next check, which steps five entries into the list.
    ASSERT_EQ(stored.size(), 12u);
    // Shortcuts are stored relative to the Start Menu folder, programs and documents with their
    // full path, and the built-in Screen item as a short code. The order is Games, My Documents,
    // Programs, Settings, each sorted, so chess comes before Solitaire.
    EXPECT_EQ(
        std::vector<std::u16string>(stored.begin() + 5, stored.end()),
        (std::vector<std::u16string>{u"\\Windows\\Start Menu\\Programs\\Games\\chess.exe",
                                     u"Programs\\Games\\Solitaire.lnk", u"\\My Documents\\letter.txt",
                                     u"Contacts.lnk", u"\\Windows\\Start Menu\\Programs\\Tools\\calc.exe",
                                     u"Programs\\Tools\\Notes.lnk", u"*.4"}));
}

TEST_F(AddShortcutDialog, OkWithNothingNewTickedAddsNothingAndTheListIsNotSaved) {
    boot();
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    tick(treeView, at(treeView, {u"Settings", u"Beam"}));
    ok(dialog);
    EXPECT_EQ(rows(item(options, APPLICATION_LIST)).size(), 5u);
    ok(options);
    // No count was written at all: with the list unchanged, the ok of the Options dialog leaves
    // the registry without this value.
    EXPECT_EQ(number(u"NoOfApp"), std::nullopt);
}

TEST_F(AddShortcutDialog, AnEmptyStartMenuStillListsItsRoot) {
    boot();
    std::filesystem::path startMenu = m_image / platform::kImageFilesFolder / "Windows/Start Menu";
    for (const auto& entry : std::filesystem::directory_iterator(startMenu))
        std::filesystem::remove_all(entry.path());
    // Puts back the two folders, now empty, after everything in the Start Menu was removed.
    std::filesystem::create_directories(startMenu / "Programs/Games");
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    EXPECT_EQ(children(treeView, nullptr),
              (std::vector<std::u16string>{u"Games", u"My Documents", u"Programs", u"Settings"}));
    // A missing root would fail here as well: at() would give null and children() would then list
    // the roots.
    EXPECT_TRUE(children(treeView, at(treeView, {u"Programs"})).empty());
    ok(dialog);
    ok(options);
}

TEST_F(AddShortcutDialog, AFullListTakesNoMoreEntries) {
    // As many entries as the list holds: a ticked item has no room and is not added.
    std::string seed = std::string(testing_support::EVERY_OPTION_ON) +
                       "key HKCU\\Software\\Norv\\NorvPlus\nvalue \"NoOfApp\" dword 256\n";
    // The entries are App0 to App255, each naming a document of its own. The documents are not
    // created on the image, and the rows are listed all the same.
    for (int i = 0; i < 256; ++i)
        seed += "value \"App" + std::to_string(i) + "\" sz \"\\\\My Documents\\\\" + std::to_string(i) +
                ".txt\"\n";
    boot(seed);
    HWND options = openOptions();
    EXPECT_EQ(rows(item(options, APPLICATION_LIST)).size(), 256u);
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    tick(treeView, at(treeView, {u"Settings", u"Screen"}));
    ok(dialog);
    EXPECT_EQ(rows(item(options, APPLICATION_LIST)).size(), 256u);
    ok(options);
    EXPECT_EQ(number(u"NoOfApp"), 256u);
    // Numbering starts at 0, so App256 would be the 257th entry.
    EXPECT_EQ(text(u"App256"), std::nullopt);
}

TEST_F(AddShortcutDialog, WlanIsOfferedWhenItsProgramExists) {
    boot();
    // The file's presence is what counts. Without it the first test gets the same Settings list
    // with no WLAN in it.
    writeFile("Windows/WLanMgr.exe", "not a program");
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    std::vector<std::u16string> settings = children(tree(dialog), at(tree(dialog), {u"Settings"}));
    EXPECT_EQ(std::count(settings.begin(), settings.end(), u"WLAN"), 1);
    ok(dialog);
    ok(options);
}

TEST_F(AddShortcutDialog, TheChineseInterfaceListsTheGamesOfItsOwnGamesFolder) {
    boot(std::string(testing_support::EVERY_OPTION_ON) + "key HKCU\\MUI\nvalue \"CurLang\" dword 1028\n");
    writeFile("Windows/Start Menu/Programs/Games/Solitaire.lnk");
    writeFile(platform::toUtf8(u"Windows/Start Menu/Programs/遊戲/Mahjong.lnk"));
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    HWND treeView = tree(dialog);
    // The root keeps its English text while its contents come from the Chinese folder, so
    // Solitaire is not among them.
    EXPECT_EQ(children(treeView, at(treeView, {u"Games"})), (std::vector<std::u16string>{u"Mahjong"}));
    std::vector<std::u16string> programs = children(treeView, at(treeView, {u"Programs"}));
    // The English Games folder is now an ordinary folder under Programs, and the Chinese one is
    // left out there because it has the root.
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"Games"), 1);
    EXPECT_EQ(std::count(programs.begin(), programs.end(), u"遊戲"), 0);
    // The tree takes the application list's font.
    EXPECT_EQ(send(treeView, WM_GETFONT, 0, 0), send(item(options, APPLICATION_LIST), WM_GETFONT, 0, 0));
    ok(dialog);
    ok(options);
}

TEST_F(AddShortcutDialog, TheTreeFollowsTheScreenWhenItTurns) {
    boot();
    HWND options = openOptions();
    HWND dialog = openAdd(options);
    // Taken before the turn, to be compared with the place afterwards.
    RECT place = screenRect(tree(dialog));
    EXPECT_EQ(place.right - place.left, 240 - 16);
    EXPECT_EQ(place.bottom - place.top, 320 - 88);
    ASSERT_TRUE(m_machine->rotate(90).ok());
    m_machine->runFor(500);
    RECT turned = screenRect(tree(dialog));
    EXPECT_EQ(turned.left, place.left);
    EXPECT_EQ(turned.top, place.top);
    // The margins stay while the sides swap: the tree goes from 224 by 232 pixels to 304 by 152.
    EXPECT_EQ(turned.right - turned.left, 320 - 16);
    EXPECT_EQ(turned.bottom - turned.top, 240 - 88);
    EXPECT_EQ(screenRect(dialog).right - screenRect(dialog).left, 320);
    ok(dialog);
    ok(options);
}

} // namespace
