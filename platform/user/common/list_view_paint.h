// Drawing a list view: the background and border, the column header, the rows in view with their
// state images (or the built-in check boxes), small images, labels and sub-items, the selection
// highlight and the scroll bar.
#pragma once

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/common/list_view_layout.h"
#include "user/common/list_view_model.h"

namespace platform::user {

/// What the picture depends on beyond the model and the layout.
struct ListViewLook {
    RECT client{};
    HFONT font = nullptr;
    COLORREF background = RGB(255, 255, 255);
    bool border = false;
    bool focused = false;       // the list has the keyboard focus
    bool showSelection = false; // the selection shows without the focus too
    bool checkBoxes = false;    // the built-in check boxes stand for state images
    HIMAGELIST stateImages = nullptr;
    HIMAGELIST smallImages = nullptr;
    HIMAGELIST normalImages = nullptr;
};

class ListViewPainter {
  public:
    ListViewPainter(const ListViewModel& model, const ListViewLayout& layout, const ListViewLook& look,
                    HDC dc)
        : m_model(model), m_layout(layout), m_look(look), m_dc(dc) {}

    /// Draws the whole control.
    void paint();

  private:
    void paintHeader();
    void paintRow(int index);
    void paintIcon(int index);
    void paintStateImage(const RECT& rect, UINT state);

    const ListViewModel& m_model;
    const ListViewLayout& m_layout;
    const ListViewLook& m_look;
    HDC m_dc;
};

} // namespace platform::user
