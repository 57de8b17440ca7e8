// Where a tree view's parts lie: the rows from the top row down, each indented by its depth with
// its button, state image (check box), image and label; the scroll bar; what a point hits; which
// top row shows a given row. Works from the model and the metrics of the window (text widths
// come from a measuring function), so it can be worked out without a window.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "user/common/tree_view_model.h"
#include "user/controls/scroll_bar.h"

namespace platform::user {

inline constexpr int kTreeIndent = 16;
inline constexpr int kTreeButtonSize = 9;
inline constexpr int kTreeScrollBarWidth = controls::kScrollBarSizePx;
inline constexpr int kTreeGap = 2; // between the parts of a row

/// What the layout needs to know of the window: its size, style, images and text height.
struct TreeViewMetrics {
    RECT content{}; // the client area inside the border
    int rowHeight = 17;
    int indent = kTreeIndent;
    bool buttons = false;     // TVS_HASBUTTONS
    bool lines = false;       // TVS_HASLINES
    bool linesAtRoot = false; // TVS_LINESATROOT: the roots have a button column too
    bool scrolls = true;      // a scroll bar appears when the rows overflow
    int stateImageWidth = 0;  // 0: no state images
    int imageWidth = 0;       // 0: no images
};

/// Where the parts of one row lie, in client coordinates.
struct TreeRowLayout {
    RECT bounds{};    // the row across the rows area
    RECT button{};    // the button column of the item (empty when it has none)
    RECT stateIcon{}; // empty without state images
    RECT icon{};      // empty without images
    RECT label{};     // the text with its margins
};

/// What a point hits: an item with TVHT_ONITEM* flags, or nothing with the flags that say where.
struct TreeViewHit {
    TreeId item = kNoItem;
    UINT flags = 0;
};

using TextWidth = std::function<int(std::u16string_view)>;

class TreeViewLayout {
  public:
    /// top is the index of the first row shown.
    TreeViewLayout(const TreeViewModel& model, const TreeViewMetrics& metrics, int top, TextWidth textWidth);

    const TreeViewMetrics& metrics() const { return m_metrics; }
    const std::vector<TreeId>& rows() const { return m_rows; }
    int top() const { return m_top; }
    /// The row index of a shown item, or -1.
    int rowOf(TreeId id) const;
    /// The area of the rows, beside the scroll bar.
    RECT rowsRect() const;
    /// How many whole rows fit.
    int perPage() const;
    bool needsScrollBar() const;
    /// The item's row (it must be shown), wherever the scroll puts it.
    TreeRowLayout row(TreeId id) const;
    /// Whether an item has a button: with TVS_HASBUTTONS, children to show, and a button column
    /// (every item but a root without TVS_LINESATROOT).
    bool hasButton(TreeId id) const;
    TreeViewHit hitTest(POINT point) const;
    RECT scrollBar() const;
    /// The rows as a scroll range: a page of whole rows, at the top row.
    controls::ScrollRange scrollRange() const;
    controls::ScrollBarGeometry scrollBarGeometry() const;

    /// The top row of a view scrolled to the end.
    int maxTop() const;
    int clampTop(int top) const;
    /// The top row that brings the row into view, scrolling the least.
    int topShowing(int rowIndex) const;

  private:
    int levelOf(TreeId id) const;

    const TreeViewModel& m_model;
    TreeViewMetrics m_metrics;
    int m_top;
    TextWidth m_textWidth;
    std::vector<TreeId> m_rows;
};

} // namespace platform::user
