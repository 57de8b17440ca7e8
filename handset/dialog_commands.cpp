// The console's view of dialogs: which window is in the foreground, and the controls of the
// foreground dialog, read and set through their own messages.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "handset/arguments.h"
#include "handset/handlers.h"
#include "handset/window_text.h"
#include "platform/commctrl.h"
#include "platform/host/utf.h"
#include "platform/platform.h"

namespace handset {

namespace {

// Window class names ignore case, so "Button" and "BUTTON" must match alike.
bool isClass(HWND window, std::u16string_view name) {
    return platform::equalsIgnoreCase(classOf(window), name);
}

std::string quotedText(const std::u16string& text) {
    return platform::quoted(platform::toUtf8(text));
}

// Reads one entry of a list or combo box. The text message carries no buffer size, so the length
// has to be asked for first. A negative length is the control's error answer, as for an index out
// of range, and gives an empty string.
std::u16string listText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
    LRESULT length = SendMessage(control, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length < 0) {
        return {};
    }
    // The extra unit holds the terminating null the control writes; the resize below drops it
    // again.
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessage(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::u16string treeItemText(HWND tree, HTREEITEM item) {
    // The zeroed buffer reads as empty text if the query fails. It has room for 259 characters and
    // the null, so longer item text is cut there.
    WCHAR text[260] = {};
    TVITEM query{};
    query.mask = TVIF_HANDLE | TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = 260;
    TreeView_GetItem(tree, &query);
    return text;
}

// Every item of a tree, depth first in display order, with its depth.
void describeTreeItems(HWND tree, HTREEITEM first, int depth, std::ostream& out) {
    // Siblings are walked by the loop and children by recursion, so stack use grows with depth and
    // not with the number of items. Children of collapsed items are listed too.
    for (HTREEITEM item = first; item; item = TreeView_GetNextSibling(tree, item)) {
        UINT state = TreeView_GetItemState(tree, item, TVIS_STATEIMAGEMASK | TVIS_SELECTED | TVIS_EXPANDED);
        // The state image index sits in bits 12 to 15, hence the shift: 0x2000 becomes 2. With the
        // standard check boxes 1 is unchecked, 2 is checked and 0 means no box.
        out << "item " << depth << ' ' << quotedText(treeItemText(tree, item)) << " image "
            << ((state & TVIS_STATEIMAGEMASK) >> 12) << ((state & TVIS_EXPANDED) ? " expanded" : "")
            << ((state & TVIS_SELECTED) ? " selected" : "") << '\n';
        describeTreeItems(tree, TreeView_GetChild(tree, item), depth + 1, out);
    }
}

/// The item at a path of item texts joined by backslashes ("Programs\Tools\Notes"), or null.
HTREEITEM treeItemAt(HWND tree, std::u16string_view path) {
    // Stays null for an empty path, since the loop then never picks an item.
    HTREEITEM item = nullptr;
    HTREEITEM level = TreeView_GetRoot(tree);
    while (!path.empty()) {
        std::size_t cut = path.find(u'\\');
        std::u16string_view name = path.substr(0, cut);
        // The last name has no backslash after it. Without the npos case, cut + 1 would wrap to 0
        // and the same path would be searched again without end.
        path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
        // For "Programs\Tools" the first pass searches the root items and the second the children
        // of "Programs". Names must match exactly, case included, and the first of several equal
        // siblings wins.
        item = level;
        while (item && treeItemText(tree, item) != name) {
            item = TreeView_GetNextSibling(tree, item);
        }
        if (!item) {
            return nullptr;
        }
        level = TreeView_GetChild(tree, item);
    }
    return item;
}

/// A tap at a point of a control's client area, posted so that it is served in turn.
void postTap(HWND control, POINT point) {
    // The point travels as x in the low word and y in the high word: (10, 20) becomes 0x0014000A.
    // Coordinates are relative to the control, not the screen.
    LPARAM at = MAKELPARAM(point.x, point.y);
    PostMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(control, WM_LBUTTONUP, 0, at);
}

// Prints one line common to all controls, then lines that depend on the class. It reads with
// SendMessage because it needs each answer before it can go on, so it has to run inside the
// machine's execute callback.
void describeControl(HWND control, std::ostream& out) {
    LONG style = GetWindowLong(control, GWL_STYLE);
    out << "control " << GetDlgCtrlID(control) << ' ' << platform::toUtf8(classOf(control)) << ' '
        << quotedText(textOf(control)) << (IsWindowEnabled(control) ? "" : " disabled")
        << (IsWindowVisible(control) ? "" : " hidden") << '\n';
    if (isClass(control, u"BUTTON")) {
        // Button types are numbers in the low style bits, not separate flags, so they are masked
        // and compared whole. Push buttons and group boxes have no check state to print.
        LONG type = style & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_GROUPBOX) {
            LRESULT check = SendMessage(control, BM_GETCHECK, 0, 0);
            out << (check == BST_CHECKED         ? "checked"
                    : check == BST_INDETERMINATE ? "indeterminate"
                                                 : "unchecked")
                << '\n';
        }
    } else if (isClass(control, u"COMBOBOX") || isClass(control, u"LISTBOX")) {
        // The two classes answer the same questions under different message numbers, so one flag
        // picks the message in each call.
        bool combo = isClass(control, u"COMBOBOX");
        LRESULT count = SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        // With nothing selected the control answers -1, which is printed as it is, as in
        // "selection -1 of 5".
        out << "selection " << SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0) << " of "
            << count << '\n';
        for (int i = 0; i < count; ++i) {
            out << "item " << i << ' '
                << quotedText(listText(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
                                       combo ? CB_GETLBTEXT : LB_GETTEXT, i))
                << '\n';
        }
    } else if (isClass(control, TRACKBAR_CLASS)) {
        out << "position " << SendMessage(control, TBM_GETPOS, 0, 0) << " range "
            << SendMessage(control, TBM_GETRANGEMIN, 0, 0) << ' '
            << SendMessage(control, TBM_GETRANGEMAX, 0, 0) << '\n';
    } else if (isClass(control, WC_TABCONTROL)) {
        int count = TabCtrl_GetItemCount(control);
        out << "tabs " << count << " selection " << TabCtrl_GetCurSel(control) << '\n';
        for (int i = 0; i < count; ++i) {
            WCHAR text[260] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 260;
            // The query fills the local buffer, zeroed anew for each tab so that no text carries
            // over from the one before.
            TabCtrl_GetItem(control, i, &item);
            out << "tab " << i << ' ' << quotedText(text) << '\n';
        }
    } else if (isClass(control, WC_TREEVIEW)) {
        out << "items " << TreeView_GetCount(control) << '\n';
        describeTreeItems(control, TreeView_GetRoot(control), 0, out);
    } else if (isClass(control, WC_LISTVIEW)) {
        LRESULT count = SendMessage(control, LVM_GETITEMCOUNT, 0, 0);
        // The selection mark is kept apart from the rows' selected state, so both are shown; -1
        // means no mark is set.
        out << "rows " << count << " mark " << SendMessage(control, LVM_GETSELECTIONMARK, 0, 0) << '\n';
        for (int i = 0; i < count; ++i) {
            WCHAR text[260] = {};
            LVITEM item{};
            // Subitem 0 is the first column, the only one listed. The row itself is given by the
            // message's wParam.
            item.iSubItem = 0;
            item.pszText = text;
            item.cchTextMax = 260;
            SendMessage(control, LVM_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            auto state = static_cast<UINT>(SendMessage(control, LVM_GETITEMSTATE, static_cast<WPARAM>(i),
                                                       LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED));
            out << "row " << i << ' ' << quotedText(text) << " image "
                << ((state & LVIS_STATEIMAGEMASK) >> 12) << ((state & LVIS_SELECTED) ? " selected" : "")
                << ((state & LVIS_FOCUSED) ? " focused" : "") << '\n';
        }
    }
}

/// Messages for a control's thread, queued in order and not waited for one by one, so a control
/// whose notification opens a modal dialog does not hold the console. The data they point to
/// lives here until the device has served them.
struct QueuedMessages {
    std::vector<std::u16string> texts;
    // Queued messages hold the raw addresses of these structs. Owning each through a pointer keeps
    // its address fixed when the vector grows or ownership moves.
    std::vector<std::unique_ptr<NMITEMACTIVATE>> notices;
    std::vector<std::unique_ptr<LVITEM>> items;
};

} // namespace

Outcome expectForegroundCommand(CommandContext& context, CommandArguments arguments) {
    const WindowTarget target = windowTarget(arguments);
    std::u16string className;
    std::u16string title;
    HWND foreground = nullptr;
    // Class and title are copied out inside the callback, so the comparison and the printing below
    // need no window calls. The captured locals are read right afterwards, which relies on the
    // callback having finished.
    context.machine.execute([&] {
        foreground = GetForegroundWindow();
        if (foreground) {
            className = classOf(foreground);
            title = textOf(foreground);
        }
    });
    // The class is compared without regard to case, but a title, when given, must be equal in
    // full. Without a title any window of the class passes.
    if (foreground && platform::equalsIgnoreCase(className, target.className) &&
        (!target.title || *target.title == title)) {
        context.out << "ok\n";
        return Outcome::done();
    }
    return Outcome::expectFailed("the foreground window of " + target.describe(),
                                 foreground ? formatWindowHandle(foreground) + ' ' +
                                                  platform::toUtf8(className) + ' ' + quotedText(title)
                                            : "no foreground window");
}

Outcome controlCommand(CommandContext& context, CommandArguments arguments) {
    // 0xFFFF is the largest ID that fits the low word of WM_COMMAND's wParam, where the
    // notification below puts it.
    auto id = numberArgument(arguments[0], "ID", 0xFFFF);
    if (!id) {
        return Outcome::error(id.error());
    }
    bool setting = arguments.size() > 1;
    // One argument reads the control and three set it. "control 5 set" has two and gets the usage
    // text, as does a quoted "set".
    if (setting && (arguments.size() != 3 || arguments[1].quoted || arguments[1].text != "set")) {
        return Outcome::error("usage: control ID [set VALUE]");
    }
    // A return inside the callback leaves only the callback, so errors are carried out in this
    // string and turned into an outcome afterwards.
    std::string failure;
    std::ostringstream description;
    // Declared outside the callback because the queued messages still point into it after the
    // callback returns; it must live until the machine has run idle.
    QueuedMessages queued;
    context.machine.execute([&] {
        HWND foreground = GetForegroundWindow();
        HWND control = foreground ? findControl(foreground, static_cast<int>(*id)) : nullptr;
        if (!control) {
            failure = "no control " + std::to_string(*id) + " in the foreground window";
            return;
        }
        if (!setting) {
            describeControl(control, description);
            return;
        }
        const std::string& value = arguments[2].text;
        HWND parent = GetParent(control);
        // Base 0 lets the prefix choose the base: "16" and "0x10" are both 16, while "010" is 8.
        // The used count rejects trailing text such as "3x", and the catch covers words that are
        // no number or do not fit.
        auto number = [&](long long& out) {
            try {
                std::size_t used = 0;
                out = std::stoll(value, &used, 0);
                return used == value.size();
            } catch (...) {
                return false;
            }
        };
        long long n = 0;
        // Stands in for the notification a control sends its parent when the user acts on it, with
        // the ID in the low word and the code in the high word.
        auto command = [&](UINT code) {
            SendNotifyMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                              reinterpret_cast<LPARAM>(control));
        };
        if (isClass(control, u"BUTTON")) {
            LONG type = GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK;
            // A push button is clicked whatever the value says, since it has no state to set.
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                SendNotifyMessage(control, BM_CLICK, 0, 0);
                return;
            }
            bool wanted = value == "checked" || value == "on" || value == "1";
            if (!wanted && value != "unchecked" && value != "off" && value != "0") {
                failure = "a check box takes checked or unchecked";
                return;
            }
            // A click flips the box, so it is sent only when the state differs; asking for the
            // present state sends nothing. An indeterminate box counts as not checked here.
            bool checked = SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (checked != wanted) {
                SendNotifyMessage(control, BM_CLICK, 0, 0);
            }
        } else if (isClass(control, u"COMBOBOX") || isClass(control, u"LISTBOX")) {
            bool combo = isClass(control, u"COMBOBOX");
            if (!number(n)) {
                failure = "a list takes the index of an item";
                return;
            }
            // Setting the selection by message does not notify the parent. The notification is
            // queued behind it, so a parent that reads the selection in its handler finds the new
            // one.
            SendNotifyMessage(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(n), 0);
            // Both notifications are 1; each is named for the reader.
            command(combo ? CBN_SELCHANGE : LBN_SELCHANGE); // NOLINT(bugprone-branch-clone)
        } else if (isClass(control, TRACKBAR_CLASS)) {
            if (!number(n)) {
                failure = "a trackbar takes a position";
                return;
            }
            // The position goes first, so a parent that asks the trackbar during the scroll
            // messages gets the new value. Those messages then follow the end of a drag: thumb
            // released, tracking ended.
            SendNotifyMessage(control, TBM_SETPOS, TRUE, static_cast<LPARAM>(n));
            UINT scroll = (GetWindowLong(control, GWL_STYLE) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
            SendNotifyMessage(parent, scroll, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(n)),
                              reinterpret_cast<LPARAM>(control));
            SendNotifyMessage(parent, scroll, MAKEWPARAM(8 /* TB_ENDTRACK */, 0),
                              reinterpret_cast<LPARAM>(control));
        } else if (isClass(control, WC_TABCONTROL)) {
            RECT tab{};
            // Fetching the rectangle also checks the index, as it fails for a tab that does not
            // exist.
            if (!number(n) || !TabCtrl_GetItemRect(control, static_cast<int>(n), &tab)) {
                failure = "a tab control takes the index of a tab";
                return;
            }
            // A tap at the tab's centre makes the control notify its parent of the change, which
            // setting the selection by message would not do. Edges 40 and 90 give x = 65.
            postTap(control, POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        } else if (isClass(control, WC_TREEVIEW)) {
            // The item's check box is tapped, once it is brought into view.
            HTREEITEM item = treeItemAt(control, platform::fromUtf8(value));
            RECT row{};
            // The order matters: scrolling moves the row, so its rectangle is read only after the
            // item is in view. The final TRUE asks for the text's rectangle alone, which puts the
            // check box to the left of row.left.
            if (!item || !TreeView_EnsureVisible(control, item) ||
                !TreeView_GetItemRect(control, item, &row, TRUE)) {
                failure = "a tree view takes the path of an item, its texts joined by backslashes";
                return;
            }
            TVHITTESTINFO hit{};
            hit.pt.y = (row.top + row.bottom) / 2;
            // Tries each pixel column left of the text at half the row's height until the hit test
            // names this item's state icon. With row.left at 36, columns 0 to 35 are tried.
            for (hit.pt.x = 0; hit.pt.x < row.left; ++hit.pt.x) {
                if (TreeView_HitTest(control, &hit) == item && (hit.flags & TVHT_ONITEMSTATEICON)) {
                    break;
                }
            }
            // A hit breaks off before x reaches the text, so equality means the columns ran out
            // without one.
            if (hit.pt.x == row.left) {
                failure = "the item has no check box";
                return;
            }
            // The value names the item and not a wanted state, so the tap flips the box and
            // repeating the command flips it back.
            postTap(control, hit.pt);
        } else if (isClass(control, WC_LISTVIEW)) {
            if (!number(n)) {
                failure = "a list view takes the index of a row";
                return;
            }
            auto item = std::make_unique<LVITEM>();
            // The mask names the bits to change and the state their new values, so the row's other
            // state bits are left alone.
            item->stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item->state = LVIS_SELECTED | LVIS_FOCUSED;
            SendNotifyMessage(control, LVM_SETITEMSTATE, static_cast<WPARAM>(n),
                              reinterpret_cast<LPARAM>(item.get()));
            // Changing a row's state does not move the selection mark, so it is set by a message
            // of its own.
            SendNotifyMessage(control, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(n));
            // Selecting by message produces no click, so the notice is built by hand for parents
            // that act on NM_CLICK. It is queued last, when the row is already selected.
            auto notice = std::make_unique<NMITEMACTIVATE>();
            notice->hdr.hwndFrom = control;
            notice->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
            notice->hdr.code = NM_CLICK;
            notice->iItem = static_cast<int>(n);
            SendNotifyMessage(parent, WM_NOTIFY, notice->hdr.idFrom, reinterpret_cast<LPARAM>(notice.get()));
            queued.items.push_back(std::move(item));
            queued.notices.push_back(std::move(notice));
        } else {
            // The text is stored before its address is taken, because moving a short string can
            // change where its characters lie.
            queued.texts.push_back(platform::fromUtf8(value));
            SendNotifyMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(queued.texts.back().c_str()));
        }
    });
    // The failing branches return before queuing a message to the control or its parent, so there
    // is nothing to wait for here.
    if (!failure.empty()) {
        return Outcome::error("control: " + failure);
    }
    if (!setting) {
        context.out << description.str();
        return Outcome::done();
    }
    // Serves the queued messages while the data they point to is still alive, and lets their
    // effects settle before the result is printed. Returning earlier would leave pointers to
    // destroyed locals in the queue.
    context.machine.runUntilIdle();
    context.out << "set " << *id << ' ' << platform::quoted(arguments[2].text) << '\n';
    return Outcome::done();
}

} // namespace handset
