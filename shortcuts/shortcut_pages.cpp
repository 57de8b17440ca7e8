/*
 * Fills the list view of chosen shortcuts and runs the dialog that adds more of them from a tree
 * with check boxes. When the dialog opens, a recursive scan turns folders and files into tree
 * items, and folders left empty are removed afterwards. Items do not store their path: on OK, the
 * path of each ticked leaf is rebuilt from its text, its ancestors' texts and its item data, so
 * the scan and treeItemEntry must agree on both. New entries are appended to the shared
 * shortcutList in memory; nothing here writes them to the registry. The tree's images and folder
 * records are file-wide state, so the code serves one such dialog at a time.
 */
#include "shortcut_pages.h"

#include <vector>

#include "../service/dialog_look.h"
#include "../service/resource.h"
#include "shortcut_resolution.h"

// Owns its texts: entries added by the dialog come from LocalAlloc, as freeShortcutList expects.
ShortcutList shortcutList = {};
// Replaced on every fillApplicationList call, which destroys the previous one.
HIMAGELIST applicationImageList = nullptr;
// Used here just as the tree's font under the Taiwan language; null leaves the dialog's own font
// in place.
HFONT applicationListFont = nullptr;

namespace {

// The tree's four roots, by root number; sorted inserts list them as Games, My Documents,
// Programs, Settings.
enum ShortcutRoot { ROOT_PROGRAMS = 0, ROOT_DOCUMENTS = 1, ROOT_GAMES = 2, ROOT_SETTINGS = 3 };
const int ROOT_COUNT = 4;
// Indexed by root number, so the order must match ShortcutRoot.
const WCHAR* const ROOT_NAMES[ROOT_COUNT] = {u"Programs", u"My Documents", u"Games", u"Settings"};

// Item data: a root carries ROOT_DATA plus its number, a program file PROGRAM_FILE_DATA, a built-in
// item BUILT_IN_DATA plus its row of BuiltInShortcuts; folders and other files carry 0.
const LPARAM ROOT_DATA = 0x8000;
// Compared as a whole value, and it must stay clear of both the root range 0x8000 to 0x8003 and
// the top bit that marks built-in items.
const LPARAM PROGRAM_FILE_DATA = 0x0C000000;
// Tested as a single bit, so no other kind of item data may have it set. Row 8 is stored as
// 0x80000008, and the mask below gives 8 back.
const LPARAM BUILT_IN_DATA = 0x80000000;
const LPARAM BUILT_IN_ROW_MASK = 0xFF;

// The tree's first two images; every further one is an icon found while filling.
const int DEFAULT_IMAGE = 0;
// Both indexes hold because onInitAddDialog adds the default icon first and the folder icon
// second, before any scan.
const int FOLDER_IMAGE = 1;
// The check box states of a tree item's state image.
const UINT NO_CHECK_BOX = 0;

// Must follow the position of WLanMgr.exe in BuiltInShortcuts.
const int WLAN_ROW = 9;
const WCHAR* const ENGLISH_GAMES_FOLDER = u"Games";
const int PATH_UNITS = 2 * MAX_PATH;
const int ICON_SIZE = 16;

// The tree's images, made when dialog 135 opens and destroyed when it ends.
HIMAGELIST treeImageList = nullptr;
// The folder items made during one fill, in the order their scans finished.
std::vector<HTREEITEM> folderNodes;

// The folders one fill works with, each with a trailing backslash, and the Programs and games
// folders as paths below the Start Menu folder (also with their trailing backslash).
struct ShortcutFolders {
    WCHAR startMenu[MAX_PATH + 1];
    WCHAR programs[MAX_PATH + 1];
    WCHAR documents[MAX_PATH + 1];
    WCHAR games[PATH_UNITS];
    // These two point into the programs and games arrays of the same structure. A copy would still
    // point into the original, so the structure is passed by reference.
    const WCHAR* relativePrograms;
    const WCHAR* relativeGames;
};

// The result is a pointer into path, not a copy, and lives as long as path does. It cuts by length
// without comparing the text, so path has to lie below startMenu.
const WCHAR* belowStartMenu(const WCHAR* startMenu, const WCHAR* path) {
    int length = lstrlen(startMenu);
    return lstrlen(path) >= length ? path + length : u"";
}

void appendBackslash(WCHAR* path, int units) {
    int length = lstrlen(path);
    // The limit leaves room for the backslash and the terminator; a path too long for both stays
    // as it is.
    if ((length == 0 || path[length - 1] != u'\\') && length < units - 1) {
        path[length] = u'\\';
        path[length + 1] = 0;
    }
}

void shortcutFolders(ShortcutFolders* folders) {
    specialFolderPath(CSIDL_STARTMENU, folders->startMenu);
    specialFolderPath(CSIDL_PROGRAMS, folders->programs);
    specialFolderPath(CSIDL_PERSONAL, folders->documents);
    WCHAR gamesName[MAX_PATH] = {};
    if (currentUiLanguage() == LANGUAGE_CHINESE_TAIWAN)
        LoadString(shortcutResourceInstance(), IDS_GAMES_FOLDER, gamesName, MAX_PATH);
    else
        lstrcpy(gamesName, ENGLISH_GAMES_FOLDER);
    // When the text does not fit, _snwprintf writes no terminator, which is why the last unit is
    // set to 0 after calls like this one. With Programs at "\Windows\Start Menu\Programs\", the
    // English result ends as "\Windows\Start Menu\Programs\Games\" and relativeGames is
    // "Programs\Games\".
    _snwprintf(folders->games, PATH_UNITS, u"%s%s", folders->programs, gamesName);
    folders->games[PATH_UNITS - 1] = 0;
    appendBackslash(folders->games, PATH_UNITS);
    folders->relativePrograms = belowStartMenu(folders->startMenu, folders->programs);
    folders->relativeGames = belowStartMenu(folders->startMenu, folders->games);
}

// A folder path's text without its trailing backslash, into text (PATH_UNITS).
void withoutBackslash(const WCHAR* path, WCHAR* text) {
    lstrcpyn(text, path, PATH_UNITS);
    int length = lstrlen(text);
    if (length > 0 && text[length - 1] == u'\\')
        text[length - 1] = 0;
}

// True when text equals the folder path without its trailing backslash, ignoring case.
bool sameFolder(const WCHAR* text, const WCHAR* folderPath) {
    WCHAR folder[PATH_UNITS] = {};
    withoutBackslash(folderPath, folder);
    return lstrcmpi(text, folder) == 0;
}

// Also true for a folder, since any readable attributes count.
bool fileExists(const WCHAR* path) {
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The extension is given with its dot and matched from the last dot on, ignoring case.
bool hasExtension(const WCHAR* name, const WCHAR* extension) {
    const WCHAR* dot = wcsrchr(name, u'.');
    return dot != nullptr && lstrcmpi(dot, extension) == 0;
}

// Appends an icon to the tree's images and destroys it; its image index, or the default image
// when there is no icon.
int addTreeIcon(HICON icon) {
    if (icon == nullptr)
        return DEFAULT_IMAGE;
    // The count before the addition is the index the new icon will get.
    int image = ImageList_GetImageCount(treeImageList);
    if (ImageList_AddIcon(treeImageList, icon) < 0)
        image = DEFAULT_IMAGE;
    // The image list keeps its own copy of the picture, so the icon can go whether or not it was
    // added.
    DestroyIcon(icon);
    return image;
}

// Gives the item its expand button, and is also the mark by which onInitAddDialog tells filled
// folders from empty ones.
void markHasChildren(HWND tree, HTREEITEM item) {
    TVITEM change = {};
    change.mask = TVIF_HANDLE | TVIF_CHILDREN;
    change.hItem = item;
    change.cChildren = 1;
    TreeView_SetItem(tree, &change);
}

// Returns null when the insertion fails. Each successful insertion below another item also marks
// that parent as having children.
HTREEITEM insertTreeItem(HWND tree, HTREEITEM parent, const WCHAR* text, int image, LPARAM data) {
    TVINSERTSTRUCT insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<WCHAR*>(text);
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = data;
    HTREEITEM item = TreeView_InsertItem(tree, &insert);
    if (item != nullptr && parent != TVI_ROOT)
        markHasChildren(tree, parent);
    return item;
}

void setCheckBox(HWND tree, HTREEITEM item, UINT checkState) {
    TVITEM change = {};
    change.mask = TVIF_HANDLE | TVIF_STATE;
    change.hItem = item;
    // The state image index sits in bits 12 to 15 of the state, and index 0 shows no image, which
    // removes the box.
    change.state = INDEXTOSTATEIMAGEMASK(checkState);
    change.stateMask = TVIS_STATEIMAGEMASK;
    TreeView_SetItem(tree, &change);
}

bool isRootData(LPARAM data) {
    return data >= ROOT_DATA && data < ROOT_DATA + ROOT_COUNT;
}

// The text shown for a file: a shortcut or program without its extension, anything else whole.
void fileItemText(const WCHAR* name, WCHAR* text) {
    // Both extensions are 4 characters long, so "Calculator.lnk" becomes "Calculator", while
    // "notes.txt" stays whole. A text left without a dot tells treeItemEntry to put an extension
    // back.
    lstrcpyn(text, name, MAX_PATH);
    if (hasExtension(text, u".lnk") || hasExtension(text, u".exe"))
        text[lstrlen(text) - 4] = 0;
}

// The icon of a file found in the scan: a shortcut's by its path below the Start Menu folder, a
// program's own by its full path, any other file's by its type.
HICON scannedFileIcon(const WCHAR* name, const WCHAR* iconPath, const WCHAR* folder) {
    // Not null here, because scanFile has already turned away names without a dot.
    const WCHAR* extension = wcsrchr(name, u'.');
    if (lstrcmpi(extension, u".lnk") == 0)
        return getLinkIcon(iconPath, false);
    if (lstrcmpi(extension, u".exe") == 0) {
        WCHAR fullPath[PATH_UNITS] = {};
        _snwprintf(fullPath, PATH_UNITS, u"%s%s", folder, name);
        fullPath[PATH_UNITS - 1] = 0;
        return extractFileIcon(fullPath, 0, false);
    }
    return getFileTypeIcon(extension, false);
}

void scanFile(HWND tree, const ShortcutFolders& folders, const WCHAR* folder, const WCHAR* subPath,
              HTREEITEM parent, int root, const WCHAR* name) {
    if (wcschr(name, u'.') == nullptr || lstrcmpi(name, u"icon.lnk") == 0)
        return;
    // The path is relative to the Start Menu folder for shortcuts there. Games are scanned from
    // their own folder, so their prefix is added: subfolder "Board" and "Chess.lnk" give
    // "Programs\Games\Board\Chess.lnk". Without a subfolder the middle part is an empty string.
    WCHAR iconPath[PATH_UNITS] = {};
    if (root == ROOT_GAMES)
        _snwprintf(iconPath, PATH_UNITS, subPath != nullptr ? u"%s%s\\%s" : u"%s%s%s", folders.relativeGames,
                   subPath != nullptr ? subPath : u"", name);
    else if (subPath != nullptr)
        _snwprintf(iconPath, PATH_UNITS, u"%s\\%s", subPath, name);
    else
        lstrcpyn(iconPath, name, PATH_UNITS);
    iconPath[PATH_UNITS - 1] = 0;
    // Files from the Start Menu folder and from Programs end up under the same root, so a name
    // present in both would otherwise appear twice.
    if (root != ROOT_GAMES && subPath != nullptr && sameFolder(subPath, folders.relativePrograms)) {
        // A shortcut directly in the Start Menu folder is listed from there only.
        WCHAR twin[PATH_UNITS] = {};
        _snwprintf(twin, PATH_UNITS, u"%s%s", folders.startMenu, name);
        twin[PATH_UNITS - 1] = 0;
        if (fileExists(twin))
            return;
    }
    int image = addTreeIcon(scannedFileIcon(name, iconPath, folder));
    WCHAR text[MAX_PATH] = {};
    fileItemText(name, text);
    // The shown text has lost its ".exe", so the item data has to remember it.
    insertTreeItem(tree, parent, text, image, hasExtension(name, u".exe") ? PROGRAM_FILE_DATA : 0);
}

// Declared ahead because scanFolder and scanSubFolder call each other, one level deeper each time.
void scanFolder(HWND tree, const ShortcutFolders& folders, const WCHAR* subPath, HTREEITEM parent, int root);

// Extends the path by one folder name and scans it. The path carries no trailing backslash, which
// is the form sameFolder compares.
void scanSubFolder(HWND tree, const ShortcutFolders& folders, const WCHAR* subPath, HTREEITEM parent,
                   int root, const WCHAR* name) {
    WCHAR newSubPath[PATH_UNITS] = {};
    if (subPath != nullptr)
        _snwprintf(newSubPath, PATH_UNITS, u"%s\\%s", subPath, name);
    else
        lstrcpyn(newSubPath, name, PATH_UNITS);
    newSubPath[PATH_UNITS - 1] = 0;
    // The games folder lies inside Programs but has a root of its own, so it is left out here.
    if (root == ROOT_PROGRAMS && sameFolder(newSubPath, folders.relativeGames))
        return;
    // The Programs folder's contents stand directly under the Programs root.
    if (root == ROOT_PROGRAMS && sameFolder(newSubPath, folders.relativePrograms)) {
        scanFolder(tree, folders, newSubPath, parent, root);
        folderNodes.push_back(parent);
        return;
    }
    HTREEITEM item = insertTreeItem(tree, parent, name, FOLDER_IMAGE, 0);
    if (item == nullptr)
        return;
    scanFolder(tree, folders, newSubPath, item, root);
    // Recorded after its contents, so inner folders come before outer ones. Deleting an item also
    // deletes those below it, and this order keeps the later cleanup from touching a handle that
    // has already gone.
    folderNodes.push_back(item);
}

void scanFolder(HWND tree, const ShortcutFolders& folders, const WCHAR* subPath, HTREEITEM parent, int root) {
    // Settings has no folder and is filled by addBuiltInItems, so the last branch stands for
    // Games. A null subPath means the base folder itself; otherwise "Programs\Tools" under the
    // Start Menu folder gives "\Windows\Start Menu\Programs\Tools\".
    const WCHAR* base = root == ROOT_PROGRAMS    ? folders.startMenu
                        : root == ROOT_DOCUMENTS ? folders.documents
                                                 : folders.games;
    WCHAR folder[PATH_UNITS] = {};
    if (subPath != nullptr)
        _snwprintf(folder, PATH_UNITS, u"%s%s\\", base, subPath);
    else
        lstrcpyn(folder, base, PATH_UNITS);
    folder[PATH_UNITS - 1] = 0;
    // The 4 extra units hold "*.*" and a terminator after the longest possible folder text.
    WCHAR pattern[PATH_UNITS + 4] = {};
    _snwprintf(pattern, PATH_UNITS + 4, u"%s*.*", folder);

    WIN32_FIND_DATA found = {};
    HANDLE search = FindFirstFile(pattern, &found);
    // A folder that is missing or cannot be searched simply adds no items.
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Following these two would scan the same folders without end. The continue still reaches
        // FindNextFile, which is the loop's condition.
        if (lstrcmp(found.cFileName, u".") == 0 || lstrcmp(found.cFileName, u"..") == 0)
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            scanSubFolder(tree, folders, subPath, parent, root, found.cFileName);
        else
            scanFile(tree, folders, folder, subPath, parent, root, found.cFileName);
    } while (FindNextFile(search, &found));
    FindClose(search);
}

// The name the Applications page shows for an entry.
void entryDisplayName(const WCHAR* entry, WCHAR* name) {
    if (lstrcmpi(entry, u"*.*") == 0) {
        lstrcpy(name, u"Business Card Exchange");
        return;
    }
    // Looked up before the file name is used, so "\Windows\BackLight.exe" shows as "Backlight" and
    // "*.5", which has no file name, as "Beam".
    for (const BuiltInShortcut& row : BuiltInShortcuts) {
        if (lstrcmpi(entry, row.target) == 0) {
            lstrcpy(name, row.displayName);
            return;
        }
    }
    // "Programs\Calculator.lnk" becomes "Calculator": the part after the last backslash, cut at
    // its last dot.
    const WCHAR* fileName = wcsrchr(entry, u'\\');
    lstrcpyn(name, fileName != nullptr ? fileName + 1 : entry, SHORTCUT_ENTRY_UNITS);
    if (const WCHAR* dot = wcsrchr(name, u'.'))
        name[dot - name] = 0;
}

// The tree lets go of the images before they are destroyed, so it cannot draw with a dead handle.
// Clearing the variable makes a repeated call do nothing, which happens on OK: once there and
// again in WM_DESTROY.
void destroyTreeImages(HWND tree) {
    if (treeImageList == nullptr)
        return;
    if (tree != nullptr)
        TreeView_SetImageList(tree, nullptr, TVSIL_NORMAL);
    ImageList_Destroy(treeImageList);
    treeImageList = nullptr;
}

HTREEITEM insertRoot(HWND tree, int root) {
    return insertTreeItem(tree, TVI_ROOT, ROOT_NAMES[root], FOLDER_IMAGE, ROOT_DATA + root);
}

BOOL onInitAddDialog(HWND dialog) {
    if (!initDialogLook(dialog)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    HWND tree = GetDlgItem(dialog, IDC_SHORTCUT_TREE);
    if (currentUiLanguage() == LANGUAGE_CHINESE_TAIWAN && applicationListFont != nullptr)
        SendMessage(tree, WM_SETFONT, reinterpret_cast<WPARAM>(applicationListFont), TRUE);
    markStatic(dialog, IDC_ADD_SHORTCUT_TITLE, STATIC_HEADING);

    // Removes images that an earlier dialog may have left; the new tree has none attached yet,
    // hence the null.
    destroyTreeImages(nullptr);
    treeImageList = ImageList_Create(ICON_SIZE, ICON_SIZE, ILC_MASK, 2, 8);
    addTreeIcon(LoadIcon(shortcutResourceInstance(), MAKEINTRESOURCE(IDI_DEFAULT_SHORTCUT)));
    addTreeIcon(LoadIcon(shortcutResourceInstance(), MAKEINTRESOURCE(IDI_FOLDER)));
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    folderNodes.clear();

    HTREEITEM roots[ROOT_COUNT] = {};
    for (int root = 0; root < ROOT_COUNT; ++root) {
        roots[root] = insertRoot(tree, root);
        if (roots[root] == nullptr)
            continue;
        if (root == ROOT_SETTINGS)
            addBuiltInItems(tree, roots[root]);
        else
            scanShortcutFolder(tree, nullptr, roots[root], root);
    }
    TreeView_SetImageList(tree, treeImageList, TVSIL_NORMAL);
    // Roots and folders lose their boxes because only leaves can become entries.
    for (HTREEITEM root : roots) {
        if (root != nullptr)
            setCheckBox(tree, root, NO_CHECK_BOX);
    }
    // Folders that got nothing under them go; the Programs root, recorded for the Programs
    // folder it lists directly, always stays.
    for (HTREEITEM folder : folderNodes) {
        TVITEM read = {};
        read.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_PARAM;
        read.hItem = folder;
        TreeView_GetItem(tree, &read);
        if (read.cChildren < 1 && !isRootData(read.lParam))
            TreeView_DeleteItem(tree, folder);
        else
            setCheckBox(tree, folder, NO_CHECK_BOX);
    }
    folderNodes.clear();
    SetCursor(previousCursor);
    SetFocus(tree);
    // FALSE keeps the dialog manager from moving the focus away from the tree set just above.
    return FALSE;
}

// Appends the entry of every ticked leaf at or after item, depth first in display order.
void addTickedItems(HWND tree, HTREEITEM item) {
    for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
        HTREEITEM child = TreeView_GetChild(tree, item);
        // An item with children is not an entry itself; only what lies below it is looked at.
        if (child != nullptr) {
            addTickedItems(tree, child);
            continue;
        }
        // The macro gives 1 for a ticked box and 0 for an empty one. An item without a box, such
        // as a root with nothing under it, gives a value that is neither, so the test is against 1
        // and not against 0.
        if (TreeView_GetCheckState(tree, item) != 1)
            continue;
        WCHAR entry[SHORTCUT_ENTRY_UNITS] = {};
        treeItemEntry(tree, item, entry);
        // An empty entry means that the item could not be read or that its path was too long. The
        // check against the list also catches duplicates among the items ticked in this same pass.
        if (entry[0] == 0 || shortcutListContains(&shortcutList, entry))
            continue;
        // The list holds SHORTCUT_LIST_CAPACITY positions; what does not fit is not added.
        if (shortcutList.count < 0 || shortcutList.count >= SHORTCUT_LIST_CAPACITY)
            return;
        int units = lstrlen(entry) + 1;
        WCHAR* copy =
            static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, static_cast<std::size_t>(units) * sizeof(WCHAR)));
        // Running out of memory skips this entry, and the count still matches the filled
        // positions.
        if (copy == nullptr)
            continue;
        lstrcpy(copy, entry);
        shortcutList.entries[shortcutList.count++] = copy;
    }
}

void onAddDialogOk(HWND dialog) {
    std::int32_t countBefore = shortcutList.count;
    HWND tree = GetDlgItem(dialog, IDC_SHORTCUT_TREE);
    addTickedItems(tree, TreeView_GetRoot(tree));
    destroyTreeImages(tree);
    // The dialog's result is 1 when at least one entry was added, so ticking just entries that are
    // already listed gives 0.
    EndDialog(dialog, shortcutList.count != countBefore ? 1 : 0);
}

void onAddDialogSize(HWND dialog) {
    HWND tree = GetDlgItem(dialog, IDC_SHORTCUT_TREE);
    if (tree == nullptr)
        return;
    // The position arguments are ignored because of SWP_NOMOVE. On a 240 by 320 screen the tree
    // becomes 224 by 232 pixels.
    SetWindowPos(tree, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN) - 16, GetSystemMetrics(SM_CYSCREEN) - 88,
                 SWP_NOMOVE | SWP_NOZORDER);
}

} // namespace

void fillApplicationList(HWND list) {
    ListView_DeleteAllItems(list);
    // Detached first, so the list view does not refer to the image list destroyed next.
    ListView_SetImageList(list, nullptr, LVSIL_SMALL);
    if (applicationImageList != nullptr)
        ImageList_Destroy(applicationImageList);
    applicationImageList = ImageList_Create(ICON_SIZE, ICON_SIZE, ILC_MASK, 1, 0);
    // Each row goes in at index 0 and pushes the others down, so walking backwards leaves the rows
    // in list order: positions 2, 1, 0 end up as 0, 1, 2.
    for (std::int32_t position = shortcutList.count - 1; position >= 0; --position) {
        if (position >= SHORTCUT_LIST_CAPACITY || shortcutList.entries[position] == nullptr)
            continue;
        const WCHAR* entry = shortcutList.entries[position];
        WCHAR name[SHORTCUT_ENTRY_UNITS] = {};
        entryDisplayName(entry, name);
        int image = -1;
        if (HICON icon = getEntryIcon(entry, false)) {
            image = ImageList_AddIcon(applicationImageList, icon);
            DestroyIcon(icon);
        }
        LVITEM row = {};
        row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        row.iItem = 0;
        row.pszText = name;
        row.iImage = image;
        // Row numbers and list positions drift apart once an empty position is skipped, so the row
        // carries its position.
        row.lParam = position;
        ListView_InsertItem(list, &row);
    }
    ListView_SetImageList(list, applicationImageList, LVSIL_SMALL);
}

// Works out the folders once and keeps them on the stack for the whole recursive scan. A null
// subPath starts at the root's own folder.
void scanShortcutFolder(HWND tree, const WCHAR* subPath, HTREEITEM parent, int root) {
    ShortcutFolders folders = {};
    shortcutFolders(&folders);
    scanFolder(tree, folders, subPath, parent, root);
}

void addBuiltInItems(HWND tree, HTREEITEM parent) {
    for (int row = 0; row < BUILT_IN_SHORTCUT_COUNT; ++row) {
        // The WLAN program is offered only where its file exists; the other rows are listed
        // without a check.
        if (row == WLAN_ROW && !fileExists(BuiltInShortcuts[row].target))
            continue;
        int image = addTreeIcon(getBuiltInShortcutIcon(row));
        insertTreeItem(tree, parent, BuiltInShortcuts[row].displayName, image, BUILT_IN_DATA + row);
    }
}

// Turns a tree item back into the text stored in the list. Built-in items take their target from
// the table, files get their path rebuilt, and entry stays empty when that fails.
void treeItemEntry(HWND tree, HTREEITEM item, WCHAR* entry) {
    entry[0] = 0;
    WCHAR text[SHORTCUT_ENTRY_UNITS] = {};
    TVITEM read = {};
    read.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = SHORTCUT_ENTRY_UNITS;
    if (!TreeView_GetItem(tree, &read))
        return;
    if ((read.lParam & BUILT_IN_DATA) != 0) {
        LPARAM row = read.lParam & BUILT_IN_ROW_MASK;
        // The mask lets through values up to 255, so the row is checked against the table's size.
        if (row < BUILT_IN_SHORTCUT_COUNT)
            lstrcpyn(entry, BuiltInShortcuts[row].target, SHORTCUT_ENTRY_UNITS);
        return;
    }
    WCHAR path[PATH_UNITS] = {};
    lstrcpyn(path, text, PATH_UNITS);
    // Restores the extension that fileItemText took off; the item data decides between the two.
    if (wcschr(path, u'.') == nullptr)
        lstrcat(path, read.lParam == PROGRAM_FILE_DATA ? u".exe" : u".lnk");

    // Folders put their names in front, up to the root, which says whose folder the path is in.
    int root = -1;
    for (HTREEITEM ancestor = TreeView_GetParent(tree, item); ancestor != nullptr;
         ancestor = TreeView_GetParent(tree, ancestor)) {
        WCHAR folderName[SHORTCUT_ENTRY_UNITS] = {};
        TVITEM folder = {};
        folder.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
        folder.hItem = ancestor;
        folder.pszText = folderName;
        folder.cchTextMax = SHORTCUT_ENTRY_UNITS;
        TreeView_GetItem(tree, &folder);
        if (isRootData(folder.lParam)) {
            root = static_cast<int>(folder.lParam - ROOT_DATA);
            break;
        }
        // Built in a second buffer because the old path is part of its own replacement.
        // "Editor.lnk" inside "Tools" becomes "Tools\Editor.lnk", and further ancestors are put in
        // front of that.
        WCHAR longer[PATH_UNITS] = {};
        _snwprintf(longer, PATH_UNITS, u"%s\\%s", folderName, path);
        longer[PATH_UNITS - 1] = 0;
        lstrcpy(path, longer);
    }

    ShortcutFolders folders = {};
    shortcutFolders(&folders);
    WCHAR startMenu[PATH_UNITS] = {};
    WCHAR programs[PATH_UNITS] = {};
    WCHAR documents[PATH_UNITS] = {};
    WCHAR relativeGames[PATH_UNITS] = {};
    // The formats below add their own separators, so these copies drop the trailing backslash.
    // relativePrograms is used directly instead and keeps its own.
    withoutBackslash(folders.startMenu, startMenu);
    withoutBackslash(folders.programs, programs);
    withoutBackslash(folders.documents, documents);
    withoutBackslash(folders.relativeGames, relativeGames);

    WCHAR result[PATH_UNITS] = {};
    bool link = hasExtension(path, u".lnk");
    switch (root) {
    case ROOT_PROGRAMS: {
        // This root mixes two folders, so the file itself shows which one applies.
        // "Calculator.lnk" found in Programs gives "Programs\Calculator.lnk", and otherwise stays
        // "Calculator.lnk". Files other than shortcuts get a full path.
        WCHAR inPrograms[PATH_UNITS] = {};
        _snwprintf(inPrograms, PATH_UNITS, u"%s\\%s", programs, path);
        inPrograms[PATH_UNITS - 1] = 0;
        bool inProgramsFolder = fileExists(inPrograms);
        if (link && inProgramsFolder)
            _snwprintf(result, PATH_UNITS, u"%s%s", folders.relativePrograms, path);
        else if (link)
            lstrcpy(result, path);
        else if (inProgramsFolder)
            lstrcpy(result, inPrograms);
        else
            _snwprintf(result, PATH_UNITS, u"%s\\%s", startMenu, path);
        break;
    }
    // Documents lie outside the Start Menu folder, so even a shortcut gets its full path here.
    case ROOT_DOCUMENTS:
        _snwprintf(result, PATH_UNITS, u"%s\\%s", documents, path);
        break;
    // Shortcuts stay relative to the Start Menu folder, as in "Programs\Games\Chess.lnk"; other
    // files get the full path.
    case ROOT_GAMES:
        if (link)
            _snwprintf(result, PATH_UNITS, u"%s\\%s", relativeGames, path);
        else
            _snwprintf(result, PATH_UNITS, u"%s\\%s\\%s", startMenu, relativeGames, path);
        break;
    default:
        lstrcpy(result, path);
        break;
    }
    result[PATH_UNITS - 1] = 0;
    // An entry longer than an entry holds would be cut into another path; it is not made.
    if (lstrlen(result) < SHORTCUT_ENTRY_UNITS)
        lstrcpy(entry, result);
}

INT_PTR addShortcutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return onInitAddDialog(dialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            onAddDialogOk(dialog);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // For this message a dialog procedure hands its result back directly, so the helper's
        // value is returned unchanged.
        return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_PAINT:
        onPaintDialog(dialog);
        return TRUE;
    case WM_SIZE:
        onAddDialogSize(dialog);
        return TRUE;
    case WM_SETTINGCHANGE:
        resizeDialogToScreen(dialog);
        return TRUE;
    case WM_DESTROY:
        // A dialog ended some other way still gives back its images and fonts.
        destroyTreeImages(GetDlgItem(dialog, IDC_SHORTCUT_TREE));
        releaseDialogLook(dialog);
        return FALSE;
    }
    return FALSE;
}
