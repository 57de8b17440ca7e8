// Drawing a tree view: the background and border, the rows in view with their dotted lines,
// buttons, check boxes (or state images), images and labels, the selection highlight, and a
// scroll bar when the rows overflow.
#pragma once

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "user/common/tree_view_layout.h"
#include "user/common/tree_view_model.h"

namespace platform::user {

/// What the picture depends on beyond the model and the layout.
struct TreeViewLook {
    RECT client{};
    HFONT font = nullptr;
    COLORREF background = RGB(255, 255, 255);
    COLORREF text = RGB(0, 0, 0);
    bool border = false;
    bool showSelection = false; // the list has the focus, or shows its selection always
    bool checkBoxes = false;    // the built-in check boxes stand for state images
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
};

class TreeViewPainter {
  public:
    TreeViewPainter(const TreeViewModel& model, const TreeViewLayout& layout, const TreeViewLook& look,
                    HDC dc)
        : m_model(model), m_layout(layout), m_look(look), m_dc(dc) {}

    /// Draws the whole control.
    void paint();

  private:
    void paintRow(TreeId id);
    void paintLines(TreeId id, const TreeRowLayout& row);
    void paintButton(TreeId id, const RECT& column);
    void paintScrollBar();
    void dottedLine(int x1, int y1, int x2, int y2);

    const TreeViewModel& m_model;
    const TreeViewLayout& m_layout;
    const TreeViewLook& m_look;
    HDC m_dc;
};

} // namespace platform::user
