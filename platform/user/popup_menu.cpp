// TrackPopupMenu: a popup menu shown as a top-level window beside a point, with its submenus
// opening beside it, run in a loop of its own until an item is chosen or the menu is dismissed.
#include "user/popup_menu.h"
#include "kernel/machine_context.h"

#include <algorithm>

#include "kernel/kernel.h"
#include "platform/gdi.h"
#include "platform/host/utf.h"
#include "user/controls/control_support.h"
#include "user/menu_model.h"
#include "user/modal_loop.h"
#include "user/paint_scope.h"
#include "user/window_manager.h"

using namespace platform;
using namespace platform::user;
using platform::user::controls::containsPoint;
using platform::user::controls::frameRect;
using platform::user::controls::pointOf;
using platform::user::controls::withoutPrefixes;

namespace {

// Runs a popup menu as a stack of top-level windows, one for each open level, all described by a
// tracker that lives on the stack of the tracking call. That call registers the tracker, lets the
// owner prepare the menu, shows the root level and pumps messages until a flag in the tracker is
// set. Keys are taken straight from the loop, while stylus messages reach the window procedure,
// which finds the tracker through the machine's context and hit-tests all levels in screen
// coordinates. Either route ends by opening or closing levels or by recording a choice. On the way
// out the levels are closed before the tracker is unregistered.
constexpr int kCheckColumn = 14;
constexpr int kArrowColumn = 14;
constexpr int kSeparatorHeight = 7;
constexpr int kItemPadding = 6;

// One open menu window. The rectangles are fixed at layout and share their index with the menu's
// items, so code that walks both checks both sizes in case the menu has changed since.
struct MenuLevel {
    HMENU menu = nullptr;
    HWND window = nullptr;
    // The whole window in screen coordinates; hit testing subtracts its top left corner to reach
    // the item rectangles.
    RECT screenRect{};
    std::vector<RECT> itemRects; // client coordinates, one for each item
    // Index of the highlighted item, or -1 for none. A grayed item can be held here, but it is not
    // painted as lit.
    int highlighted = -1;
};

// The state of one tracking call. Level 0 is the root menu and each later level is a submenu of
// the one before it, so closing a level means closing everything after it too.
struct PopupTracker {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<MenuLevel> levels;
    // Ends the loop in track. With chosen still 0 it means the menu was dismissed.
    bool done = false;
    UINT chosen = 0;
    SIZE screen{}; // the screen the menu was laid out on
};

// One menu is tracked at a time on the device's single CPU.
// The popup menu being tracked on the running machine, if any (one at a time).
struct ActivePopup {
    PopupTracker* tracker = nullptr;
};

// Returns a reference to the pointer kept with the running machine, so that ActiveTracker can set
// and clear it through the same call others use to read it.
PopupTracker*& activeTracker() {
    return kernel::currentContext().attachment<ActivePopup>().tracker;
}

HFONT menuFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// A separator, a grayed item or a disabled item can't be chosen; any one of the three flags is
// enough.
bool choosable(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) == 0;
}

/// The label and the accelerator text after a tab.
std::pair<std::u16string, std::u16string> splitLabel(const std::u16string& text) {
    // Splits at the first tab: "&Open\tCtrl+O" gives "&Open" and "Ctrl+O". Without a tab the
    // accelerator part is empty.
    auto tab = text.find(u'\t');
    if (tab == std::u16string::npos) {
        return {text, {}};
    }
    return {text.substr(0, tab), text.substr(tab + 1)};
}

/// Measures the menu and places its window by the alignment flags about the point, inside the screen.
MenuLevel layoutLevel(HMENU handle, int x, int y, UINT flags) {
    MenuLevel level;
    level.menu = handle;
    Menu* menu = findMenu(handle);
    // The menu's window does not exist yet, so the text is measured on a screen context, with the
    // same font that paintLevel draws with.
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, menuFont());
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // A font 13 high gives items of 19, and no font gives less than 17.
    int itemHeight = std::max(static_cast<int>(metrics.tmHeight), 11) + kItemPadding;
    int textWidth = 0;
    // Starts at 1 to leave room for the frame that paintLevel draws around the client area; the
    // last row and column are kept free in the same way.
    int top = 1;
    std::vector<int> heights;
    // A menu that is not found is laid out as one without items.
    for (const MenuItem& item : menu ? menu->items : std::vector<MenuItem>{}) {
        int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight;
        auto [label, accelerator] = splitLabel(item.text);
        std::u16string shown = withoutPrefixes(label);
        SIZE size{};
        GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        int width = size.cx;
        if (!accelerator.empty()) {
            SIZE extra{};
            GetTextExtentPoint32(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &extra);
            // The gap keeps label and accelerator apart, as paintLevel draws them from opposite
            // edges of the same rectangle.
            width += 12 + extra.cx;
        }
        textWidth = std::max(textWidth, width);
        // The right edge is unknown until the widest item has been measured; the loop further down
        // fills it in.
        level.itemRects.push_back(RECT{1, top, 0, top + height});
        top += height;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // With text 60 wide the menu is 14 + 60 + 14 + 2 = 90 wide and its items run from 1 to 89. Two
    // items of 19 leave top at 39, for a height of 40.
    int width = kCheckColumn + textWidth + kArrowColumn + 2;
    int height = top + 1;
    for (RECT& rect : level.itemRects) {
        rect.right = width - 1;
    }
    if (flags & TPM_RIGHTALIGN) {
        x -= width;
    } else if (flags & TPM_CENTERALIGN) {
        x -= width / 2;
    }
    if (flags & TPM_BOTTOMALIGN) {
        y -= height;
    } else if (flags & TPM_VCENTERALIGN) {
        y -= height / 2;
    }
    WindowManager& manager = windowManager();
    // Moves the menu back onto the screen: 90 wide at x 200 on a screen of 240 lands at 150. The
    // inner max keeps the upper bound from going below 0 when the menu is larger than the screen,
    // as std::clamp needs ordered bounds.
    x = std::clamp(x, 0, std::max(0, manager.screenWidth() - width));
    y = std::clamp(y, 0, std::max(0, manager.screenHeight() - height));
    level.screenRect = RECT{x, y, x + width, y + height};
    return level;
}

// Creates the window for a laid out level and adds the level to the stack. Adding can reallocate
// the vector, so references to levels held by a caller are not valid afterwards.
bool showLevel(PopupTracker& tracker, MenuLevel level) {
    HWND ownerTop = windowManager().topLevelOf(tracker.owner);
    const RECT& r = level.screenRect;
    // WS_EX_NOACTIVATE and the later SW_SHOWNA leave the active window as it is; the menu gets its
    // keys from the loop in track instead of through activation.
    level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupMenuClass, nullptr,
                                  WS_POPUP | WS_BORDER, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  ownerTop, nullptr, nullptr, nullptr);
    if (!level.window) {
        return false;
    }
    HWND window = level.window;
    // The level must be in the tracker before the window is shown, as popupMenuProcedure looks it
    // up by window to paint it. UpdateWindow then paints at once, without waiting for the loop.
    tracker.levels.push_back(std::move(level));
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
    return true;
}

// Closes levels from the deepest down to the given index; 0 closes the whole menu, and an index
// past the end does nothing.
void closeLevelsFrom(PopupTracker& tracker, std::size_t first) {
    while (tracker.levels.size() > first) {
        HWND window = tracker.levels.back().window;
        // Removed before its window is destroyed, so that messages sent during the destruction no
        // longer find the level. The window may already be gone, for instance along with its
        // owner.
        tracker.levels.pop_back();
        if (window && IsWindow(window)) {
            DestroyWindow(window);
        }
    }
}

void redraw(const MenuLevel& level) {
    if (level.window) {
        InvalidateRect(level.window, nullptr, TRUE);
    }
}

/// Opens the submenu of an item beside it: to the right, or to the left when there is no room.
void openSubmenu(PopupTracker& tracker, std::size_t levelIndex, int itemIndex) {
    // A level has at most one submenu open, so whatever was open beyond it goes first, even if the
    // item turns out to have no submenu.
    closeLevelsFrom(tracker, levelIndex + 1);
    const MenuLevel& parent = tracker.levels[levelIndex];
    Menu* menu = findMenu(parent.menu);
    if (!menu || itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= menu->items.size()) {
        return;
    }
    HMENU submenu = menu->items[static_cast<std::size_t>(itemIndex)].submenu;
    if (!findMenu(submenu)) {
        return;
    }
    // The owner can adjust the submenu before it is measured. Its handler may run any code, so the
    // tracker and the level are checked again afterwards and the level is fetched anew rather than
    // through the earlier reference.
    SendMessage(tracker.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
                MAKELPARAM(itemIndex, FALSE));
    if (activeTracker() != &tracker || tracker.done || tracker.levels.size() <= levelIndex) {
        return;
    }
    const MenuLevel& still = tracker.levels[levelIndex];
    RECT item = still.itemRects[static_cast<std::size_t>(itemIndex)];
    // The submenu overlaps its parent by 2 pixels and starts 1 above the item, so that its first
    // item, at 1, lines up with it: a parent at 50 and an item at 20 give y 69 and a first item at
    // 70.
    MenuLevel level =
        layoutLevel(submenu, still.screenRect.right - 2, still.screenRect.top + item.top - 1, 0);
    int width = level.screenRect.right - level.screenRect.left;
    // A left edge short of the requested one shows that layoutLevel had to push the submenu back
    // over its parent. For a parent from 150 to 240 and a submenu 80 wide, 238 was clamped to 160,
    // so it goes to 72 and ends at 152. If the left has no room either, the clamped place stays.
    if (level.screenRect.left < still.screenRect.right - 2 && still.screenRect.left - width + 2 >= 0) {
        // No room on the right: the submenu opens to the left of its parent.
        level.screenRect.left = still.screenRect.left - width + 2;
        level.screenRect.right = level.screenRect.left + width;
    }
    showLevel(tracker, std::move(level));
}

/// The level and item under a screen point, deepest level first.
std::pair<int, int> hitTest(const PopupTracker& tracker, POINT screen) {
    // Submenus overlap their parents, so the deepest level must win where both contain the point.
    for (int l = static_cast<int>(tracker.levels.size()) - 1; l >= 0; --l) {
        const MenuLevel& level = tracker.levels[static_cast<std::size_t>(l)];
        if (!containsPoint(level.screenRect, screen)) {
            continue;
        }
        POINT client{screen.x - level.screenRect.left, screen.y - level.screenRect.top};
        for (std::size_t i = 0; i < level.itemRects.size(); ++i) {
            if (containsPoint(level.itemRects[i], client)) {
                return {l, static_cast<int>(i)};
            }
        }
        // Inside a menu but on no item, such as its frame. This differs from -1 for the level,
        // which means outside every menu and lets a tap dismiss it.
        return {l, -1};
    }
    return {-1, -1};
}

const MenuItem* itemAt(const MenuLevel& level, int index) {
    Menu* menu = findMenu(level.menu);
    if (!menu || index < 0 || static_cast<std::size_t>(index) >= menu->items.size()) {
        return nullptr;
    }
    // Points into the menu's own item list, so it should not be kept across anything that may
    // change the menu, such as a message to the owner.
    return &menu->items[static_cast<std::size_t>(index)];
}

void highlight(PopupTracker& tracker, int levelIndex, int itemIndex) {
    MenuLevel& level = tracker.levels[static_cast<std::size_t>(levelIndex)];
    const MenuItem* item = itemAt(level, itemIndex);
    // Separators and positions without an item clear the highlight. Other levels are left alone,
    // so the item that opened a submenu stays lit while the stylus is in the submenu.
    int wanted = item && !(item->flags & MF_SEPARATOR) ? itemIndex : -1;
    if (level.highlighted != wanted) {
        level.highlighted = wanted;
        redraw(level);
    }
}

// Acts on an item for both stylus and keys: a submenu item opens its submenu and the tracking goes
// on, while a plain item records its id and ends the loop.
void choose(PopupTracker& tracker, int levelIndex, int itemIndex) {
    const MenuItem* item = itemAt(tracker.levels[static_cast<std::size_t>(levelIndex)], itemIndex);
    if (!item || !choosable(*item)) {
        return;
    }
    if (item->flags & MF_POPUP) {
        // Opens the submenu only if it is not already the next level. Otherwise each stylus move
        // over the item would destroy and rebuild the window and notify the owner again.
        if (static_cast<int>(tracker.levels.size()) <= levelIndex + 1 ||
            tracker.levels[static_cast<std::size_t>(levelIndex) + 1].menu != item->submenu) {
            openSubmenu(tracker, static_cast<std::size_t>(levelIndex), itemIndex);
        }
        return;
    }
    tracker.chosen = item->id;
    tracker.done = true;
}

// Handles a stylus message in screen coordinates. Pressing and moving highlight items and open or
// close submenus; a plain item is chosen only when the stylus is lifted, so the user can slide to
// it first.
void onStylus(PopupTracker& tracker, UINT message, POINT screen) {
    auto [levelIndex, itemIndex] = hitTest(tracker, screen);
    if (levelIndex < 0) {
        // Only a press outside dismisses. A lift there is ignored, so letting go of the tap that
        // brought up the menu doesn't close it.
        if (message == WM_LBUTTONDOWN) {
            tracker.done = true; // a tap outside every menu dismisses it
        }
        return;
    }
    highlight(tracker, levelIndex, itemIndex);
    const MenuItem* item = itemAt(tracker.levels[static_cast<std::size_t>(levelIndex)], itemIndex);
    if (message != WM_LBUTTONUP) {
        if (item && (item->flags & MF_POPUP) && choosable(*item)) {
            choose(tracker, levelIndex, itemIndex);
        } else if (item) {
            // Moving to an item that opens nothing closes the submenus beyond this level. On the
            // frame there is no item and they stay open.
            closeLevelsFrom(tracker, static_cast<std::size_t>(levelIndex) + 1);
        }
        return;
    }
    choose(tracker, levelIndex, itemIndex);
}

void onKey(PopupTracker& tracker, WPARAM key) {
    if (tracker.levels.empty()) {
        return;
    }
    // Keys go to the deepest open level.
    std::size_t levelIndex = tracker.levels.size() - 1;
    MenuLevel& level = tracker.levels[levelIndex];
    Menu* menu = findMenu(level.menu);
    int count = menu ? static_cast<int>(menu->items.size()) : 0;
    switch (key) {
    case VK_ESCAPE:
        if (levelIndex == 0) {
            tracker.done = true;
        } else {
            // Escape steps back one submenu at a time and dismisses the menu only at the root; the
            // left arrow steps back too but never closes the root.
            closeLevelsFrom(tracker, levelIndex);
        }
        return;
    case VK_LEFT:
        if (levelIndex > 0) {
            closeLevelsFrom(tracker, levelIndex);
        }
        return;
    case VK_UP:
    case VK_DOWN: {
        int step = key == VK_DOWN ? 1 : -1;
        int at = level.highlighted;
        // One try for each item ends the search in a menu of separators alone, and an empty menu
        // never reaches the remainder by zero.
        for (int tries = 0; tries < count; ++tries) {
            // With nothing highlighted, down starts at the first item and up at the last.
            // Otherwise the step wraps: up from 0 among 5 items gives (0 - 1 + 5) % 5 = 4. Grayed
            // items are stopped at, though choose refuses them.
            at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
            if (!(menu->items[static_cast<std::size_t>(at)].flags & MF_SEPARATOR)) {
                highlight(tracker, static_cast<int>(levelIndex), at);
                return;
            }
        }
        return;
    }
    case VK_RIGHT:
    case VK_RETURN:
        if (level.highlighted >= 0) {
            choose(tracker, static_cast<int>(levelIndex), level.highlighted);
        }
        return;
    default:
        return;
    }
}

void paintLevel(HWND handle, const MenuLevel& level) {
    PaintScope paint(handle);
    HDC dc = paint.dc();
    RECT client = paint.client();
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    frameRect(dc, client, RGB(0, 0, 0));
    Menu* menu = findMenu(level.menu);
    HGDIOBJ oldFont = SelectObject(dc, menuFont());
    SetBkMode(dc, TRANSPARENT);
    // Stops at the shorter of the two lists, as the owner may have added or removed items since
    // the layout.
    for (std::size_t i = 0; menu && i < menu->items.size() && i < level.itemRects.size(); ++i) {
        const MenuItem& item = menu->items[i];
        RECT rect = level.itemRects[i];
        if (item.flags & MF_SEPARATOR) {
            RECT line{rect.left + 2, (rect.top + rect.bottom) / 2, rect.right - 2,
                      (rect.top + rect.bottom) / 2 + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
            continue;
        }
        bool lit = static_cast<int>(i) == level.highlighted && choosable(item);
        if (lit) {
            FillRect(dc, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        COLORREF colour = !choosable(item) ? GetSysColor(COLOR_GRAYTEXT)
                          : lit            ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, colour);
        // The check mark and the arrow are drawn with lines, so the pen takes the text's colour to
        // match its grayed or lit state.
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        int cy = (rect.top + rect.bottom) / 2;
        if (item.flags & MF_CHECKED) {
            POINT mark[3] = {{rect.left + 3, cy}, {rect.left + 5, cy + 2}, {rect.left + 10, cy - 3}};
            Polyline(dc, mark, 3);
            // The same stroke one pixel lower makes the check mark two pixels thick.
            POINT mark2[3] = {{rect.left + 3, cy + 1}, {rect.left + 5, cy + 3}, {rect.left + 10, cy - 2}};
            Polyline(dc, mark2, 3);
        }
        if (item.flags & MF_POPUP) {
            int x = rect.right - kArrowColumn / 2 - 1;
            // Four vertical lines of 7, 5, 3 and 1 pixels form an arrow pointing right; LineTo
            // leaves out its end point.
            for (int row = 0; row < 4; ++row) {
                MoveToEx(dc, x + row, cy - 3 + row, nullptr);
                LineTo(dc, x + row, cy + 4 - row);
            }
        }
        // The pen must be out of the context before it is deleted.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        auto [label, accelerator] = splitLabel(item.text);
        RECT textRect{rect.left + kCheckColumn, rect.top, rect.right - kArrowColumn, rect.bottom};
        DrawText(dc, label.c_str(), static_cast<int>(label.size()), &textRect,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!accelerator.empty()) {
            // DT_NOPREFIX draws an ampersand in the accelerator as it is, whereas in the label it
            // marks the underlined letter.
            DrawText(dc, accelerator.c_str(), static_cast<int>(accelerator.size()), &textRect,
                     DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
    }
    SelectObject(dc, oldFont);
}

// Serves the windows of every level. A window without a level in the tracker, as during its
// creation or destruction, falls back to default handling or ignores the message.
LRESULT popupMenuProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    PopupTracker* tracker = activeTracker();
    auto level = tracker ? std::find_if(tracker->levels.begin(), tracker->levels.end(),
                                        [&](const MenuLevel& l) { return l.window == handle; })
                         : std::vector<MenuLevel>::iterator{};
    // Without a tracker the iterator belongs to no vector, so the tracker is tested before the
    // comparison.
    bool known = tracker && level != tracker->levels.end();
    switch (message) {
    case WM_PAINT:
        if (known) {
            paintLevel(handle, *level);
            return 0;
        }
        return DefWindowProc(handle, message, wParam, lParam);
    case WM_ERASEBKGND:
        // Reports the background as erased, since paintLevel fills the whole client area itself.
        return 1;
    case WM_SETTINGCHANGE:
        // The screen turned under the menu, which no longer fits where it was laid out: it closes
        // as a tap outside would close it. Other setting changes (the input panel) leave it open.
        if (known && (tracker->screen.cx != windowManager().screenWidth() ||
                      tracker->screen.cy != windowManager().screenHeight())) {
            tracker->chosen = 0;
            tracker->done = true;
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        if (known) {
            POINT screen = pointOf(lParam);
            // The root window holds the capture and receives points that lie over submenus or
            // outside the menu, so they are turned into screen coordinates for a test against all
            // levels.
            ClientToScreen(handle, &screen);
            // A double click counts as a press, so the second of two quick taps acts like the
            // first.
            onStylus(*tracker, message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : message, screen);
        }
        return 0;
    default:
        return DefWindowProc(handle, message, wParam, lParam);
    }
}

/// Makes the tracker the open one for the length of the menu loop.
class ActiveTracker {
  public:
    explicit ActiveTracker(PopupTracker& tracker) : m_tracker(tracker) { activeTracker() = &tracker; }
    ~ActiveTracker() {
        if (!currentWindowManager()) {
            // The machine is going away with the thread that tracked the menu.
            activeTracker() = nullptr;
            return;
        }
        // The capture is released only if the root menu still holds it; another window may have
        // taken it meanwhile.
        if (GetCapture() && !m_tracker.levels.empty() && GetCapture() == m_tracker.levels.front().window) {
            ReleaseCapture();
        }
        closeLevelsFrom(m_tracker, 0);
        activeTracker() = nullptr;
    }
    ActiveTracker(const ActiveTracker&) = delete;
    ActiveTracker& operator=(const ActiveTracker&) = delete;

  private:
    PopupTracker& m_tracker;
};

UINT_PTR track(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!kernel::Scheduler::current()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!findMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    if (!windowManager().find(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (activeTracker()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    PopupTracker tracker;
    tracker.owner = owner;
    tracker.flags = flags;
    tracker.screen = SIZE{windowManager().screenWidth(), windowManager().screenHeight()};
    // Declared after the tracker, so it is destroyed first and every return below closes the
    // levels while the tracker still exists. Being registered before the owner is notified also
    // makes a nested call from its handler fail the check above.
    ActiveTracker active(tracker);
    // The owner sees the menu before it is shown, so that it can enable, gray or check its items.
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    if (!findMenu(menu) || !windowManager().find(owner)) {
        return 0;
    }
    if (!showLevel(tracker, layoutLevel(menu, x, y, flags))) {
        return 0;
    }
    // Every tap comes to the menu while it is open, so that one outside it dismisses it.
    SetCapture(tracker.levels.front().window);
    MSG message;
    while (!tracker.done) {
        // Any dispatched message may have destroyed the owner or the menu, so both are checked
        // before waiting again. Leaving this way, or on WM_QUIT, counts as no choice.
        if (!windowManager().find(owner) || tracker.levels.empty() ||
            !IsWindow(tracker.levels.front().window)) {
            break;
        }
        if (!getModalMessage(message)) {
            break;
        }
        // Keys are handled here whichever window they were meant for, and are neither translated
        // nor dispatched, so the focused window sees no typing while the menu is open.
        if (message.message == WM_KEYDOWN) {
            onKey(tracker, message.wParam);
            continue;
        }
        if (message.message == WM_CHAR || message.message == WM_KEYUP) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    UINT chosen = tracker.done ? tracker.chosen : 0;
    if (flags & TPM_RETURNCMD) {
        // The item's id, or 0 when the menu was dismissed.
        return chosen;
    }
    if (chosen && !(flags & TPM_NONOTIFY) && windowManager().find(owner)) {
        // Posted rather than sent, so that tracking does not wait for the owner to carry out the
        // command.
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
    return TRUE;
}

} // namespace

namespace platform::user {

bool popupMenuOpen() {
    return activeTracker() != nullptr && !activeTracker()->levels.empty();
}

std::vector<OpenMenuItem> openPopupMenuItems() {
    std::vector<OpenMenuItem> items;
    if (!activeTracker()) {
        return items;
    }
    // Goes from the deepest level to the root, so that a search by text finds an item of the open
    // submenu before one of the same name in its parent.
    for (auto level = activeTracker()->levels.rbegin(); level != activeTracker()->levels.rend(); ++level) {
        Menu* menu = findMenu(level->menu);
        for (std::size_t i = 0; menu && i < menu->items.size() && i < level->itemRects.size(); ++i) {
            const MenuItem& item = menu->items[i];
            RECT r = level->itemRects[i];
            OpenMenuItem open;
            open.text = item.text;
            open.screenRect = RECT{r.left + level->screenRect.left, r.top + level->screenRect.top,
                                   r.right + level->screenRect.left, r.bottom + level->screenRect.top};
            open.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            open.separator = (item.flags & MF_SEPARATOR) != 0;
            open.submenu = (item.flags & MF_POPUP) != 0;
            items.push_back(std::move(open));
        }
    }
    return items;
}

HWND openPopupMenuWindow() {
    PopupTracker* tracker = activeTracker();
    // Gives nothing once the menu is done, even while its windows still exist; popupMenuOpen goes
    // by the levels alone.
    if (!tracker || tracker->done || tracker->levels.empty()) {
        return nullptr;
    }
    return tracker->levels.front().window;
}

std::optional<OpenMenuItem> findOpenPopupMenuItem(std::u16string_view text) {
    // Prefixes are removed on both sides and the accelerator text is left out, so the caller
    // passes just the label.
    std::u16string wanted = withoutPrefixes(text);
    for (const OpenMenuItem& item : openPopupMenuItems()) {
        if (!item.separator && withoutPrefixes(splitLabel(item.text).first) == wanted) {
            return item;
        }
    }
    return std::nullopt;
}

// Must run before a menu is tracked, as showLevel creates its windows from this class.
void registerPopupMenuClass(WindowManager& manager) {
    manager.registerSystemClass(kPopupMenuClass, popupMenuProcedure);
}

} // namespace platform::user

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    // With TPM_RETURNCMD the result carries the chosen item's id, so it should not be compared
    // with TRUE.
    return static_cast<BOOL>(track(menu, flags, x, y, owner));
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    return static_cast<BOOL>(track(menu, flags, x, y, owner));
}
