// The list view's vertical bar: the window's own bar, set to the lines of the view (its rows, or
// the rows of the icon grid): one position per line, a page of the lines that fit, the top line's
// position. Its taps and drags move the view.
#include <algorithm>

#include "user/common/list_view.h"
#include "user/controls/scroll_bar.h"

namespace platform::user {

void ListView::syncScrollBar() {
    ListViewLayout now = layout();
    if (!now.metrics().scrolls) {
        ShowScrollBar(m_handle, SB_VERT, FALSE);
        return;
    }
    // Whether the lines overflow is decided at the width the view has without the bar, which the
    // bar's own width (fewer icons to a grid row) cannot change back.
    RECT window{};
    GetWindowRect(m_handle, &window);
    RECT client{};
    GetClientRect(m_handle, &client);
    ListViewMetrics wide = now.metrics();
    wide.content.right += (window.right - window.left) - client.right;
    ListViewLayout whole(m_model, wide, m_top);
    bool overflows = whole.lineCount() > whole.perPage();
    SCROLLINFO info{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    overflows ? std::max(now.lineCount() - 1, 0) : 0,
                    static_cast<UINT>(std::max(now.perPage(), 1)),
                    m_top,
                    0};
    SetScrollInfo(m_handle, SB_VERT, &info, TRUE);
}

LRESULT ListView::onVScroll(WPARAM request) {
    ListViewLayout now = layout();
    if (std::optional<int> top =
            controls::requestedPosition(request, m_top, now.perPage(), now.lineCount())) {
        setTop(*top);
    }
    return 0;
}

} // namespace platform::user
