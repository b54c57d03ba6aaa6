// The view scale, the world window it sets and the zoom commands.
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "display/world_window.h"
#include "support/device_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ViewScaleTest = DeviceScreen;

// The half width is 8 / 60 / 2 = 0.0667 degrees. The height runs from -0.0133 to 0.12, so a tenth
// of it lies below zero, whatever the scale.
TEST_F(ViewScaleTest, ScaleEightGivesItsWorldWindowAndHorizon) {
    ViewScale = 8.0f;
    SetViewFromScale();
    EXPECT_EQ(ViewWindow.xMin, -8.0f / 60.0f / 2.0f);
    EXPECT_FLOAT_EQ(ViewWindow.xMin, -1.0f / 15);
    EXPECT_FLOAT_EQ(ViewWindow.yMin, -1.0f / 75);
    EXPECT_FLOAT_EQ(ViewWindow.xMax, 1.0f / 15);
    EXPECT_FLOAT_EQ(ViewWindow.yMax, 0.12f);
    EXPECT_EQ(HorizonRow, 27);
}

// The row is about a tenth of the screen height: 26.7, 26.9 and 27 all give 27, and 29.5 gives 30.
TEST_F(ViewScaleTest, HorizonRowDependsOnTheScreenHeightOnly) {
    struct Case {
        int screenHeight;
        int row;
    };
    for (const Case& c : {Case{267, 27}, Case{269, 27}, Case{270, 27}, Case{295, 30}}) {
        DrawSurface.screenHeight = c.screenHeight;
        for (float scale : {0.5f, 8.0f, 64.0f}) {
            ViewScale = scale;
            SetViewFromScale();
            EXPECT_EQ(HorizonRow, c.row) << c.screenHeight << " at " << scale;
        }
    }
}

// The fifth press finds the scale at 0.5 and leaves it there.
TEST_F(ViewScaleTest, ZoomHalvesDownToHalfAndDoublesWithoutLimit) {
    ViewScale = 8.0f;
    std::vector<float> zoomedIn;
    for (int press = 0; press < 5; ++press) {
        OnZoomIn();
        zoomedIn.push_back(ViewScale);
    }
    EXPECT_EQ(zoomedIn, (std::vector<float>{4.0f, 2.0f, 1.0f, 0.5f, 0.5f}));
    ViewScale = 8.0f;
    OnZoomOut();
    EXPECT_EQ(ViewScale, 16.0f);
    OnZoomOut();
    EXPECT_EQ(ViewScale, 32.0f);
    // The zoom command has set the window itself, as the test does not call SetViewFromScale: 32 /
    // 120 = 0.267.
    EXPECT_FLOAT_EQ(ViewWindow.xMax, 32.0f / 120.0f);
}

// A scale of 0 means that no Start has set one yet.
TEST_F(ViewScaleTest, ZoomBeforeStartLeavesTheWindowUnset) {
    OnZoomIn();
    OnZoomOut();
    EXPECT_EQ(ViewScale, 0.0f);
    EXPECT_EQ(ViewWindow.height, 0.0f);
    EXPECT_EQ(HorizonRow, 0);
}

} // namespace
