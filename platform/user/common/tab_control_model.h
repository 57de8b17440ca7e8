// What a tab control holds, apart from any window: its tabs with their texts, images, data and
// states, and which one is selected; and where the tabs lie in a strip of a given width, from
// the widths of their texts. Works without a window, so it can be checked by tables.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::user {

struct TabItem {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

class TabControlModel {
  public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const TabItem& item(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    TabItem& item(int index) { return m_items[static_cast<std::size_t>(index)]; }

    /// Inserts a tab at index (clamped to the tabs); returns where it went, or -1 for a negative
    /// index. The first tab becomes the selected one; a selection after it moves with its tab.
    int insert(TabItem item, int index);
    /// Removes a valid tab. The selection moves with its tab, or goes when its tab does.
    void erase(int index);
    void clear();

    int selection() const { return m_selection; }
    /// Selects a valid tab or none (-1, or any invalid index); returns the previous selection.
    int select(int index);

  private:
    std::vector<TabItem> m_items;
    int m_selection = -1;
};

inline constexpr int kTabPadding = 6;     // each side of a tab's text, when the tabs fit
inline constexpr int kTabStripMargin = 2; // before the first tab and after the last
inline constexpr int kTabImageGap = 2;    // between a tab's image and its text

/// Where the tabs of a strip lie: each as wide as its content (text and image) and padding;
/// when the strip is too narrow the padding shrinks to one pixel, and then every tab gives up
/// the same share of its content, so the tabs always end inside the strip. top and bottom are
/// the tabs' rows in the strip.
std::vector<RECT> layTabs(const std::vector<int>& contentWidths, int stripWidth, int top, int bottom);

/// The tab whose rectangle holds the point, or -1.
int tabAt(const std::vector<RECT>& tabs, POINT point);

} // namespace platform::user
