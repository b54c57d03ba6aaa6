// World points to pixels.
#include "display/draw_surface.h"
#include "display/world_window.h"
#include "support/device_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using WorldWindowTest = DeviceScreen;

// Sets a world window and checks how MapX and MapY scale points to the 241 by 269 screen, cutting
// fractions off towards zero. For example, x = 0 gives 120.5 and becomes 120, while -1.002 gives
// about -0.24 and becomes 0, not -1.
TEST_F(WorldWindowTest, ColumnsTruncateTowardsZero) {
    SetWorldWindow(-1.0f, 0.0f, 1.0f, 10.0f);
    EXPECT_EQ(ViewWindow.width, 2.0f);
    EXPECT_EQ(ViewWindow.height, 10.0f);
    struct Case {
        float x;
        int column;
    };
    for (const Case& c : {Case{0.0f, 120}, Case{-1.0f, 0}, Case{1.0f, 241}, Case{-1.002f, 0}}) {
        EXPECT_EQ(MapX(c.x), c.column) << c.x;
    }
}

TEST_F(WorldWindowTest, RowsGrowDownwards) {
    SetWorldWindow(-1.0f, 0.0f, 1.0f, 10.0f);
    struct Case {
        float y;
        int row;
    };
    // The scaled height is cut first and then taken from 269: y = 5 gives 134.5, so 269 - 134 =
    // 135.
    for (const Case& c : {Case{0.0f, 269}, Case{10.0f, 0}, Case{5.0f, 135}}) {
        EXPECT_EQ(MapY(c.y), c.row) << c.y;
    }
}

TEST_F(WorldWindowTest, FarPointsSaturateInsteadOfOverflowing) {
    SetWorldWindow(-1.0f / 15, -1.0f / 75, 1.0f / 15, 0.12f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(MapX(1e30f), 2147483647);
    EXPECT_EQ(MapX(-1e30f), -2147483647 - 1);
    EXPECT_EQ(MapX(inf), 2147483647);
    EXPECT_EQ(MapX(nan), 0);
    // The scaled value saturates before it is taken from 269, and the subtraction must not
    // overflow either; NaN counts as 0.
    EXPECT_EQ(MapY(-1e30f), 2147483647);      // far below: 269 + a huge number
    EXPECT_EQ(MapY(1e30f), 269 - 2147483647); // far ahead
    EXPECT_EQ(MapY(nan), 269);
}

TEST_F(WorldWindowTest, MoveToWorldPlacesTheTextCursor) {
    SetWorldWindow(-1.0f, 0.0f, 1.0f, 10.0f);
    MoveToWorld(0.0f, 5.0f);
    EXPECT_EQ(TextCursor.x, 120);
    EXPECT_EQ(TextCursor.y, 135);
}

} // namespace
