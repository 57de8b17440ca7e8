/*
 * Keeps the tabs and the index of the selected one, and works out where the tabs lie in the strip.
 * Inserting and erasing move the selection along with its tab, so it is either -1 or a valid
 * index. Layout and hit testing are free functions on plain rectangles: layTabs makes one for each
 * tab and tabAt searches them.
 */
#include "user/common/tab_control_model.h"

#include <algorithm>
#include <numeric>

#include "platform/host/rect.h"

namespace platform::user {

int TabControlModel::insert(TabItem item, int index) {
    if (index < 0) {
        return -1;
    }
    int at = std::min(index, count());
    m_items.insert(m_items.begin() + at, std::move(item));
    // The first tab into an empty control is selected; later ones never are. Inserting at 2 with
    // tab 2 selected moves the selection to 3.
    if (m_selection < 0 && count() == 1) {
        m_selection = 0;
    } else if (m_selection >= at) {
        ++m_selection;
    }
    return at;
}

void TabControlModel::erase(int index) {
    // The index must be valid; the caller checks it.
    m_items.erase(m_items.begin() + index);
    if (m_selection == index) {
        m_selection = -1;
    } else if (m_selection > index) {
        --m_selection;
    }
}

void TabControlModel::clear() {
    m_items.clear();
    m_selection = -1;
}

int TabControlModel::select(int index) {
    int previous = m_selection;
    m_selection = valid(index) ? index : -1;
    return previous;
}

std::vector<RECT> layTabs(const std::vector<int>& contentWidths, int stripWidth, int top, int bottom) {
    std::vector<RECT> tabs;
    if (contentWidths.empty()) {
        return tabs;
    }
    int count = static_cast<int>(contentWidths.size());
    // Contents of 60 and 20 in a room of 64 get a padding of 1 and an excess of 80 + 4 - 64 = 20.
    // They give up 15 and 5, so the tabs are 47 and 17 wide and fill the 64 exactly.
    int room = std::max(stripWidth - 2 * kTabStripMargin, 0);
    int content = std::accumulate(contentWidths.begin(), contentWidths.end(), 0);
    // The widest padding that fits, down to one pixel each side.
    int padding = std::clamp((room - content) / (2 * count), 1, kTabPadding);
    // What the contents must give up when even the narrowest padding leaves them too wide.
    int excess = std::max(content + 2 * padding * count - room, 0);
    int x = kTabStripMargin;
    for (int i = 0; i < count; ++i) {
        int width = contentWidths[static_cast<std::size_t>(i)];
        if (excess > 0 && content > 0) {
            // Each tab's share of the cut, rounded up so that the cuts cover the excess.
            width -= static_cast<int>((static_cast<long long>(excess) * width + content - 1) / content);
        }
        width = std::max(width, 0) + 2 * padding;
        // Cut at the room's end, so tabs that still do not fit become narrow or empty.
        tabs.push_back(RECT{x, top, std::min(x + width, kTabStripMargin + room), bottom});
        x = tabs.back().right;
    }
    return tabs;
}

int tabAt(const std::vector<RECT>& tabs, POINT point) {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (contains(tabs[i], point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace platform::user
