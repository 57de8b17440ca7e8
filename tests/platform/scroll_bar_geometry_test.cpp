// The scroll bar's geometry on its own: arrows, track and thumb for ranges and sizes, what a point
// hits, and where a dragged thumb puts the position.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/host/rect.h"
#include "user/controls/scroll_bar.h"

using platform::isEmpty;
using platform::sameRect;
using platform::user::controls::hitScrollBar;
using platform::user::controls::kMinThumbPx;
using platform::user::controls::kScrollBarSizePx;
using platform::user::controls::positionForThumb;
using platform::user::controls::ScrollAxis;
using platform::user::controls::ScrollBarGeometry;
using platform::user::controls::scrollBarGeometry;
using platform::user::controls::ScrollBarPart;
using platform::user::controls::ScrollRange;

namespace {

// A vertical bar 13 wide and 126 tall at x 100: two 13-pixel arrows and a track of 100.
constexpr RECT kBar{100, 0, 100 + kScrollBarSizePx, 126};

// One scroll range and the thumb it must give on kBar. A range is written as minimum, maximum,
// page and position, and the maximum belongs to it: 0 to 99 has 100 steps.
struct ThumbCase {
    const char* what;
    ScrollRange range;
    int top;    // the thumb's top, or -1 for no thumb
    int length; // its length
};

} // namespace

// The thumb's length is the track times the page divided by the steps of the range: 100 * 25 / 100
// = 25. That leaves 75 pixels of travel for the positions up to the last one, 99 - 25 + 1 = 75, so
// position 37 puts the top at 13 + 37.
TEST(ScrollBarGeometry, ThumbIsThePagesShareOfTheTrackPlacedByThePosition) {
    // In the long range the share would be 100 * 10 / 10000, a tenth of a pixel, so the minimum
    // length takes over, and the travel must shrink with it for position 9990 to end at 113. In
    // the range from 10 the position counts from the minimum: 60 is 50 steps in.
    const ThumbCase cases[] = {
        {"a quarter shown, at the start", {0, 99, 25, 0}, 13, 25},
        {"a quarter shown, at the end", {0, 99, 25, 75}, 13 + 75, 25},
        {"a quarter shown, halfway", {0, 99, 25, 37}, 13 + 37, 25},
        {"past the end is the end", {0, 99, 25, 500}, 13 + 75, 25},
        {"before the start is the start", {0, 99, 25, -4}, 13, 25},
        {"a long range keeps the shortest thumb", {0, 9999, 10, 0}, 13, kMinThumbPx},
        {"the shortest thumb reaches the end", {0, 9999, 10, 9990}, 113 - kMinThumbPx, kMinThumbPx},
        {"a range not starting at zero", {10, 109, 50, 60}, 13 + 50, 50},
        {"no page: a square thumb", {0, 10, 0, 10}, 113 - kScrollBarSizePx, kScrollBarSizePx},
        {"all of it shown: no thumb", {0, 9, 10, 0}, -1, 0},
        {"an empty range: no thumb", {0, 0, 0, 0}, -1, 0},
        {"a page larger than the range: no thumb", {0, 5, 20, 3}, -1, 0},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollBarGeometry geometry = scrollBarGeometry(kBar, ScrollAxis::Vertical, c.range);
        // The arrows and the track depend on the bar alone, so they are the same for every range,
        // even without a thumb.
        EXPECT_TRUE(sameRect(geometry.lineUp, RECT{100, 0, 113, 13}));
        EXPECT_TRUE(sameRect(geometry.lineDown, RECT{100, 113, 113, 126}));
        EXPECT_TRUE(sameRect(geometry.track, RECT{100, 13, 113, 113}));
        // An absent thumb is tested for being empty and nothing more; its coordinates are left
        // open.
        if (c.top < 0) {
            EXPECT_TRUE(isEmpty(geometry.thumb));
            continue;
        }
        EXPECT_EQ(geometry.thumb.top, c.top);
        EXPECT_EQ(geometry.thumb.bottom - geometry.thumb.top, c.length);
        EXPECT_EQ(geometry.thumb.left, kBar.left);
        EXPECT_EQ(geometry.thumb.right, kBar.right);
    }
}

TEST(ScrollBarGeometry, AHorizontalBarLaysOutAlongItsWidth) {
    RECT bar{0, 200, 126, 200 + kScrollBarSizePx};
    // Half of 100 steps gives a thumb of 50, and position 50 is the last, so the thumb runs from
    // 13 + 50 = 63 to the end of the track. The part names stay those of the vertical bar: left of
    // the thumb is PageUp.
    ScrollBarGeometry geometry = scrollBarGeometry(bar, ScrollAxis::Horizontal, ScrollRange{0, 99, 50, 50});
    EXPECT_TRUE(sameRect(geometry.lineUp, RECT{0, 200, 13, 213}));
    EXPECT_TRUE(sameRect(geometry.lineDown, RECT{113, 200, 126, 213}));
    EXPECT_TRUE(sameRect(geometry.thumb, RECT{63, 200, 113, 213}));
    EXPECT_EQ(hitScrollBar(geometry, POINT{40, 205}), ScrollBarPart::PageUp);
    EXPECT_EQ(hitScrollBar(geometry, POINT{70, 205}), ScrollBarPart::Thumb);
}

TEST(ScrollBarGeometry, ABarTooShortForATrackSharesItselfBetweenTheArrows) {
    // Two full arrows need 26 pixels and the bar has 20, so each gets 10 and nothing is left for a
    // track or thumb.
    ScrollBarGeometry geometry =
        scrollBarGeometry(RECT{0, 0, kScrollBarSizePx, 20}, ScrollAxis::Vertical, ScrollRange{0, 99, 10, 0});
    EXPECT_TRUE(sameRect(geometry.lineUp, RECT{0, 0, 13, 10}));
    EXPECT_TRUE(sameRect(geometry.lineDown, RECT{0, 10, 13, 20}));
    EXPECT_TRUE(isEmpty(geometry.track));
    EXPECT_TRUE(isEmpty(geometry.thumb));
    EXPECT_EQ(hitScrollBar(geometry, POINT{5, 15}), ScrollBarPart::LineDown);
}

TEST(ScrollBarGeometry, EachPointHitsThePartUnderIt) {
    ScrollBarGeometry geometry = scrollBarGeometry(kBar, ScrollAxis::Vertical, ScrollRange{0, 99, 25, 37});
    // The thumb runs from 50 to 75.
    struct HitCase {
        POINT point;
        ScrollBarPart part;
    };
    // A part owns its first pixel but not its end: 12 is still the arrow and 13 the track, 74 is
    // the thumb and 75 lies past it. The bar covers x from 100 to 112, so 99 and 113 both miss.
    const HitCase cases[] = {
        {{100, 0}, ScrollBarPart::LineUp},     {{112, 12}, ScrollBarPart::LineUp},
        {{106, 13}, ScrollBarPart::PageUp},    {{106, 49}, ScrollBarPart::PageUp},
        {{106, 50}, ScrollBarPart::Thumb},     {{106, 74}, ScrollBarPart::Thumb},
        {{106, 75}, ScrollBarPart::PageDown},  {{106, 112}, ScrollBarPart::PageDown},
        {{106, 113}, ScrollBarPart::LineDown}, {{106, 125}, ScrollBarPart::LineDown},
        {{99, 60}, ScrollBarPart::None},       {{113, 60}, ScrollBarPart::None},
        {{106, 126}, ScrollBarPart::None},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(hitScrollBar(geometry, c.point), c.part);
    }
    // Nothing to scroll: the track does nothing, the arrows still answer.
    ScrollBarGeometry still = scrollBarGeometry(kBar, ScrollAxis::Vertical, ScrollRange{0, 9, 10, 0});
    EXPECT_EQ(hitScrollBar(still, POINT{106, 60}), ScrollBarPart::None);
    EXPECT_EQ(hitScrollBar(still, POINT{106, 5}), ScrollBarPart::LineUp);
}

TEST(ScrollBarGeometry, ADraggedThumbSetsThePositionItsPlaceShows) {
    ScrollRange range{0, 99, 25, 0};
    ScrollBarGeometry geometry = scrollBarGeometry(kBar, ScrollAxis::Vertical, range);
    struct DragCase {
        int thumbTop;
        int pos;
    };
    // The thumb's top travels over 75 pixels for 75 positions; beyond the track it stops.
    const DragCase cases[] = {{13, 0}, {14, 1}, {50, 37}, {88, 75}, {200, 75}, {-40, 0}};
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.thumbTop);
        EXPECT_EQ(positionForThumb(geometry, range, c.thumbTop), c.pos);
    }
    // Each position a drag reaches puts the thumb back where the drag left it.
    ScrollRange wide{0, 400, 40, 0};
    ScrollBarGeometry wideGeometry = scrollBarGeometry(kBar, ScrollAxis::Vertical, wide);
    for (int top = 13; top <= 113; ++top) {
        // The position comes from the place of the thumb alone, so each step starts from a range
        // at position 0.
        wide.pos = positionForThumb(wideGeometry, ScrollRange{0, 400, 40, 0}, top);
        ScrollBarGeometry placed = scrollBarGeometry(kBar, ScrollAxis::Vertical, wide);
        // The travel is what the thumb leaves of the track. Tops beyond it are expected at the
        // end, and one pixel of tolerance covers the rounding to a position and back.
        int room = 100 - (placed.thumb.bottom - placed.thumb.top);
        EXPECT_NEAR(placed.thumb.top, std::min(top, 13 + room), 1) << "thumb dragged to " << top;
    }
}
