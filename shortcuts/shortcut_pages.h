// The pieces of the Options dialog's Applications page that belong to the shortcut code: the list
// of the user's shortcuts with their icons, and the Add Application Shortcut dialog, a tree of the
// Start Menu's programs, the games, the documents and the built-in items to tick and add.
#pragma once

#include "platform/platform.h"
#include "shortcut_list.h"

// The resident program's shortcut list: loaded when the Options dialog opens, its texts freed
// when it closes. User-interface thread only.
extern ShortcutList shortcutList;
// The small icons of the application list, made by fillApplicationList and destroyed by the
// Options dialog when it closes.
extern HIMAGELIST applicationImageList;
// The application list's font when the user-interface language asks for one (else null); the
// Add dialog's tree takes it too. Made and deleted by the Options dialog.
extern HFONT applicationListFont;

// Rebuilds the list view's rows and small icons from shortcutList: one row per filled position, in
// list order, carrying its position as item data.
void fillApplicationList(HWND list);

// Lists one folder of a root under parent, recursively; subPath is the folder below the root's
// own folder, or null for the root's folder itself.
void scanShortcutFolder(HWND tree, const WCHAR* subPath, HTREEITEM parent, int root);
// Inserts the built-in items under the "Settings" root.
void addBuiltInItems(HWND tree, HTREEITEM parent);
// The shortcut entry a tree item stands for, into entry (SHORTCUT_ENTRY_UNITS).
void treeItemEntry(HWND tree, HTREEITEM item, WCHAR* entry);

// Dialog procedure of the Add Application Shortcut dialog: it appends the ticked items that are
// not yet in shortcutList and ends with 1 when it added any, else 0.
INT_PTR addShortcutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
