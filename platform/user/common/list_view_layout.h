// Where a list view's parts lie: the column header, the rows from the top row down with their
// state image, small image and label; what a point hits; how wide a column must
// be for its texts; which top row shows a given row. Works from the model and the metrics of the
// window, so it can be worked out without a window.
#pragma once

#include <functional>
#include <string_view>

#include "platform/types.h"
#include "user/common/list_view_model.h"
#include "user/common/paint_helpers.h"

namespace platform::user {

inline constexpr int kListCheckBoxSize = kCheckBoxSize;
inline constexpr int kListLabelPadding = 2;

/// What the layout needs to know of the window: its size, style and fonts and images.
struct ListViewMetrics {
    RECT content{};             // the client area inside the border
    bool report = true;         // report view (columns); other views draw as one column
    bool columnHeader = true;   // report view with a header shown
    bool scrolls = true;        // the window's scroll bar appears when the rows overflow
    bool fullRowSelect = false; // a row is hit and highlighted across every column
    int textHeight = 13;
    int rowHeight = 17;
    int stateImageWidth = 0; // 0: no state images
    int smallImageWidth = 0; // 0: no small images
    bool icons = false;      // icon view: a grid of normal images with their labels below
    int iconWidth = 32;      // the normal images' size
    int iconHeight = 32;
};

/// The height of a row for text of textHeight pixels and images of imageHeight pixels.
int listRowHeight(int textHeight, int imageHeight);

/// Where the parts of one row lie, in client coordinates.
struct RowLayout {
    RECT bounds{};
    RECT stateIcon{};
    RECT icon{};
    RECT label{};
};

/// What a point hits: a row (with LVHT_ONITEM* flags) or nothing (-1, LVHT_NOWHERE).
struct ListViewHit {
    int index = -1;
    UINT flags = 0;
};

class IconGrid;

class ListViewLayout {
  public:
    ListViewLayout(const ListViewModel& model, const ListViewMetrics& metrics, int top)
        : m_model(model), m_metrics(metrics), m_top(top) {}

    const ListViewMetrics& metrics() const { return m_metrics; }
    int top() const { return m_top; }
    int headerHeight() const;
    RECT header() const;
    /// The area of the rows: below the header.
    RECT rowsRect() const;
    /// How many whole rows fit.
    int perPage() const;
    /// How many items stand side by side: the columns of the icon view's grid, else one.
    int itemsPerLine() const;
    int labelColumnWidth() const;
    int totalColumnsWidth() const;
    RowLayout row(int index) const;
    /// The strip of a row across the rows area, for repainting it.
    RECT rowStrip(int index) const;
    ListViewHit hitTest(POINT point) const;
    /// The column whose header is at the point, or -1.
    int headerColumnAt(POINT point) const;

    /// The top row of a view scrolled to the end.
    int maxTop() const;
    int clampTop(int top) const;
    /// The top row that brings the row into view, scrolling the least (the current one when it
    /// shows; a row cut by the bottom edge counts as shown when partialOk).
    int topShowing(int index, bool partialOk) const;

    /// The width that shows the column's widest text (measured by textWidth); with the header,
    /// the header's text counts too and the last column takes the rest of the rows area.
    int autoWidth(int column, bool useHeader, const std::function<int(std::u16string_view)>& textWidth) const;

    /// What the view scrolls by: rows, or the grid rows of the icon view.
    int lineCount() const;

  private:
    int lineOf(int index) const;
    IconGrid iconGrid(const RECT& area) const;

    const ListViewModel& m_model;
    ListViewMetrics m_metrics;
    int m_top;
};

} // namespace platform::user
