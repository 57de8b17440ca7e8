// The rectangle helpers against their meaning: a rectangle is the set of pixels it holds, so each
// operation is checked pixel by pixel over many generated rectangles (empty and inverted ones
// included) instead of against a list of answers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gdi/dc.h"
#include "platform/host/rect.h"

namespace {

using platform::contains;
using platform::containsRect;
using platform::intersect;
using platform::isEmpty;
using platform::offset;
using platform::sameRect;
using platform::unite;

// A span of only 17 values makes shared edges, overlaps and empty rectangles turn up often. The
// scan goes from -9 to 9 on both axes, 361 points, so a rectangle that wrongly reaches one pixel
// too far is still noticed.
constexpr int kRange = 8; // coordinates in -kRange..kRange, points checked one beyond
constexpr int kCases = 3000;
constexpr unsigned kSeed = 20261222;

// One engine feeds both rectangles and offsets, so the seed and the order of the calls together
// fix a case. Adding or reordering a draw in a law changes the values of the draws after it.
class RectangleGenerator {
  public:
    explicit RectangleGenerator(unsigned seed) : m_random(seed) {}
    RECT next() {
        std::uniform_int_distribution<int> coordinate(-kRange, kRange);
        // The four edges are drawn independently, so left can exceed right, as in {5, 0, -3, 4}.
        // Braces evaluate their elements from left to right, which keeps the draws in a fixed
        // order.
        return RECT{coordinate(m_random), coordinate(m_random), coordinate(m_random), coordinate(m_random)};
    }
    int offsetValue() { return std::uniform_int_distribution<int>(-kRange, kRange)(m_random); }

  private:
    std::mt19937 m_random;
};

// A failed ASSERT inside f returns from that one call, so the scan goes on and may report several
// points for one rectangle.
template <typename F> void forEachPoint(F f) {
    for (int y = -kRange - 1; y <= kRange + 1; ++y) {
        for (int x = -kRange - 1; x <= kRange + 1; ++x) {
            f(POINT{x, y});
        }
    }
}

// Answers by scanning the pixels and not by comparing edges, which keeps it independent of
// isEmpty, the function it is used to check.
bool holdsAnyPixel(const RECT& r) {
    bool any = false;
    forEachPoint([&](POINT p) { any = any || contains(r, p); });
    return any;
}

bool inAny(const std::vector<RECT>& rects, POINT p) {
    for (const RECT& r : rects) {
        if (contains(r, p)) {
            return true;
        }
    }
    return false;
}

/// Checks a law over many draws of a generator seeded for it; a failure names the seed and case.
template <typename Law> void checkLaw(unsigned seed, int cases, Law law) {
    RectangleGenerator generate(seed);
    for (int i = 0; i < cases; ++i) {
        // The trace lasts for one pass of the loop, so a failure is labelled with its own case. A
        // fatal assertion in the law leaves that case and the next one still runs.
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(i));
        law(generate);
    }
}

TEST(RectTest, IntersectionHoldsExactlyThePixelsOfBoth) {
    checkLaw(kSeed, kCases, [](RectangleGenerator& generate) {
        RECT a = generate.next();
        RECT b = generate.next();
        RECT both = intersect(a, b);
        EXPECT_TRUE(sameRect(both, intersect(b, a)));
        EXPECT_TRUE(sameRect(intersect(both, a), both)); // idempotent on its own result
        EXPECT_TRUE(containsRect(a, both) && containsRect(b, both));
        forEachPoint([&](POINT p) { ASSERT_EQ(contains(both, p), contains(a, p) && contains(b, p)); });
        // Or-ing the edges gives 0 only when all four are 0, so two rectangles far apart must give
        // exactly {0, 0, 0, 0}.
        if (isEmpty(both)) {
            EXPECT_EQ(both.left | both.top | both.right | both.bottom, 0); // carries no position
        }
    });
}

TEST(RectTest, UnionIsTheSmallestRectangleHoldingBoth) {
    checkLaw(kSeed + 1, kCases, [](RectangleGenerator& generate) {
        RECT a = generate.next();
        RECT b = generate.next();
        RECT either = unite(a, b);
        EXPECT_TRUE(sameRect(either, unite(b, a)));
        EXPECT_TRUE(containsRect(either, a) && containsRect(either, b));
        // An empty operand adds no pixels and must not stretch the result. Uniting {0, 0, 2, 2}
        // with {5, 5, 5, 5} into {0, 0, 5, 5} would fail below, since {0, 0, 4, 5} still holds
        // both.
        EXPECT_EQ(isEmpty(either), isEmpty(a) && isEmpty(b));
        forEachPoint([&](POINT p) {
            if (contains(a, p) || contains(b, p)) {
                ASSERT_TRUE(contains(either, p));
            }
        });
        // Smallest: each edge of the union touches a pixel of a or of b.
        if (!isEmpty(either)) {
            // Each candidate pulls in one edge by one pixel. {0, 0, 2, 2} and {4, 0, 5, 1} unite
            // to {0, 0, 5, 2}, and moving the right edge to 4 loses the pixel column at x = 4.
            RECT shrunk[] = {
                {either.left + 1, either.top, either.right, either.bottom},
                {either.left, either.top + 1, either.right, either.bottom},
                {either.left, either.top, either.right - 1, either.bottom},
                {either.left, either.top, either.right, either.bottom - 1},
            };
            for (const RECT& s : shrunk) {
                EXPECT_FALSE(containsRect(s, a) && containsRect(s, b));
            }
        }
    });
}

TEST(RectTest, ContainmentAndEmptinessAgreeWithThePixels) {
    checkLaw(kSeed + 2, kCases, [](RectangleGenerator& generate) {
        RECT outer = generate.next();
        RECT inner = generate.next();
        EXPECT_EQ(isEmpty(outer), !holdsAnyPixel(outer));
        // Stays true when inner holds no pixels, so an empty rectangle counts as contained in
        // every other one, an empty outer included.
        bool everyPixelInside = true;
        forEachPoint([&](POINT p) {
            everyPixelInside = everyPixelInside && (!contains(inner, p) || contains(outer, p));
        });
        EXPECT_EQ(containsRect(outer, inner), everyPixelInside);
    });
}

TEST(RectTest, OffsetMovesEveryPixelAndComesBack) {
    checkLaw(kSeed + 3, kCases, [](RectangleGenerator& generate) {
        RECT r = generate.next();
        int dx = generate.offsetValue();
        int dy = generate.offsetValue();
        RECT moved = offset(r, dx, dy);
        RECT back = offset(moved, -dx, -dy);
        // Compares the edges themselves, so an inverted rectangle must return with its exact
        // coordinates and not merely as some empty rectangle.
        EXPECT_TRUE(back.left == r.left && back.top == r.top && back.right == r.right &&
                    back.bottom == r.bottom);
        EXPECT_EQ(isEmpty(moved), isEmpty(r));
        // The moved point may lie outside the scanned range, up to 9 + 8 = 17, which is why the
        // scan follows the original pixels and shifts each of them.
        forEachPoint([&](POINT p) { ASSERT_EQ(contains(moved, POINT{p.x + dx, p.y + dy}), contains(r, p)); });
        // Moving commutes with intersecting.
        RECT other = generate.next();
        EXPECT_TRUE(sameRect(offset(intersect(r, other), dx, dy), intersect(moved, offset(other, dx, dy))));
    });
}

// A device context's clip is a list of disjoint rectangles that cuts take pieces out of.
TEST(RectTest, SubtractingLeavesDisjointPiecesHoldingExactlyWhatWasNotCut) {
    // A third of the cases, 1000, because each one makes four cuts and tests the pixels against
    // lists.
    checkLaw(kSeed + 4, kCases / 3, [](RectangleGenerator& generate) {
        std::vector<RECT> pieces;
        RECT start = generate.next();
        // An empty start is left out of the list because the last check requires each piece to
        // hold something.
        if (!isEmpty(start)) {
            pieces.push_back(start);
        }
        std::vector<RECT> cuts;
        for (int c = 0; c < 4; ++c) {
            cuts.push_back(generate.next());
            // Works on the list in place, so a later cut acts on the pieces that earlier cuts
            // left.
            platform::gdi::subtract(pieces, cuts.back());
        }
        forEachPoint([&](POINT p) {
            int holders = 0;
            for (const RECT& piece : pieces) {
                // Counts the holders instead of stopping at the first, so that an overlap shows as
                // 2 and is told apart from correct coverage.
                holders += contains(piece, p) ? 1 : 0;
            }
            ASSERT_LE(holders, 1) << "pieces overlap at " << p.x << "," << p.y;
            ASSERT_EQ(holders == 1, contains(start, p) && !inAny(cuts, p));
        });
        for (const RECT& piece : pieces) {
            EXPECT_FALSE(isEmpty(piece));
        }
    });
}

} // namespace
