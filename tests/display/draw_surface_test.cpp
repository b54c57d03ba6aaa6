// The drawing surface: colours, the pen and brushes it owns, and lines in
// both mix modes on the real raster.
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "platform/draw_target.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

namespace {

// Draws on a test backend's raster and reads back pixels, object counts and the global DrawSurface
// and TextCursor. InitDrawSurface comes before any drawing, as at the start of each message;
// SetDrawColor, the line calls and FillRect then work with the pen and brushes it set up. Since
// that state is global, it is reset before and after each test.
class DrawSurfaceTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        dc = backend.GetDC(backend.Dialog());
    }
    void TearDown() override { ResetSystemState(); }

    TestBackend backend;
    HDC dc = nullptr;
};

TEST_F(DrawSurfaceTest, ColourValuesFollowThePlatformLayout) {
    EXPECT_EQ(MakeRgb(0, 128, 0), 0x00008000u);
    // Red is the lowest byte and blue the highest: 64 is 0x40, 196 is 0xC4 and 255 is 0xFF, which
    // gives 0x00FFC440.
    EXPECT_EQ(MakeRgb(64, 196, 255), 0x00FFC440u);
    EXPECT_EQ(RGB(64, 196, 255), 0x00FFC440u);
}

TEST_F(DrawSurfaceTest, InitReadsTheScreenSizeAndResetsTheCursor) {
    // Starting from values other than the expected 1 and 28 shows that the initialisation really
    // sets the cursor.
    TextCursor = TextCursorRecord{77, 99};
    InitDrawSurface(&dc, backend.Dialog());
    EXPECT_EQ(DrawSurface.screenWidth, 241);
    EXPECT_EQ(DrawSurface.screenHeight, 269);
    EXPECT_EQ(TextCursor.x, 1);
    EXPECT_EQ(TextCursor.y, 28);
    // The surface keeps the address of the caller's variable, so that variable must outlive the
    // drawing.
    EXPECT_EQ(DrawSurface.dc, &dc);
}

TEST_F(DrawSurfaceTest, HoldsOnePenAndTwoBrushesAfterThousandsOfMessages) {
    // Counts are compared with a baseline, so objects that exist before the first message do not
    // matter.
    const int pens = LivePenCount();
    const int brushes = LiveBrushCount();
    for (int message = 0; message < 5000; ++message) {
        InitDrawSurface(&dc, backend.Dialog());
        SetDrawColor(message % 256, 10, 20);
        SetDrawColor(1, 2, 3);
    }
    EXPECT_EQ(LivePenCount(), pens + 1);
    // The two are the fill brush, replaced with each colour, and the background brush.
    EXPECT_EQ(LiveBrushCount(), brushes + 2);

    ReleaseDrawObjects();
    EXPECT_EQ(LivePenCount(), pens);
    EXPECT_EQ(LiveBrushCount(), brushes);
    // A message after the release starts afresh and deletes nothing twice.
    InitDrawSurface(&dc, backend.Dialog());
    EXPECT_EQ(LivePenCount(), pens + 1);
    EXPECT_EQ(LiveBrushCount(), brushes + 2);
}

TEST_F(DrawSurfaceTest, SetDrawColorRecoloursFillBrushAndKeepsBackground) {
    InitDrawSurface(&dc, backend.Dialog());
    const HBRUSH background = DrawSurface.backgroundBrush;
    SetDrawColor(64, 196, 255);
    EXPECT_EQ(DrawSurface.backgroundBrush, background);

    const RECT band{10, 10, 20, 15};
    FillRect(dc, &band, DrawSurface.fillBrush);
    EXPECT_EQ(backend.Pixel(10, 10), 0x00FFC440u);
    // FillRect leaves out the right and bottom edges, so (19, 14) is the last pixel inside a band
    // that ends at (20, 15).
    EXPECT_EQ(backend.Pixel(19, 14), 0x00FFC440u);
    FillRect(dc, &band, DrawSurface.backgroundBrush);
    EXPECT_EQ(backend.Pixel(15, 12), 0x00FFFFFFu);
}

TEST_F(DrawSurfaceTest, LineBeforeAnyColourIsBlackOnAnyBackground) {
    InitDrawSurface(&dc, backend.Dialog());
    const RECT band{0, 0, 240, 268};
    SetDrawColor(64, 196, 255);
    FillRect(dc, &band, DrawSurface.fillBrush);
    InitDrawSurface(&dc, backend.Dialog()); // next message: black pen, mask mode
    MoveToScreen(20, 50);
    LineToScreen(120, 50);
    // In mask mode the pen is ANDed with what is on the screen, and black ANDed with any colour is
    // 0.
    EXPECT_EQ(backend.Pixel(60, 50), 0u);
    EXPECT_EQ(backend.Pixel(60, 60), 0x00FFC440u);
}

TEST_F(DrawSurfaceTest, ColouredLinesAreOpaqueAndTwoPixelsWide) {
    InitDrawSurface(&dc, backend.Dialog());
    const RECT band{0, 0, 240, 268};
    SetDrawColor(64, 196, 255);
    FillRect(dc, &band, DrawSurface.fillBrush);
    SetDrawColor(255, 0, 0);
    MoveToScreen(20, 100);
    LineToScreen(120, 100);
    int redRows = 0;
    for (int y = 95; y < 105; ++y) {
        // Masking red with this background would give 0x00000040, so the full red value shows that
        // the line is opaque. Rows are counted over a range because a two-pixel line may lie to
        // either side of row 100.
        redRows += backend.Pixel(60, y) == 0x000000FFu ? 1 : 0;
    }
    EXPECT_EQ(redRows, 2);
}

TEST_F(DrawSurfaceTest, DrawingWithoutDeviceContextShowsNothing) {
    // The pointer passed on is valid but the handle behind it is null; drawing must then leave the
    // raster white.
    HDC empty = nullptr;
    InitDrawSurface(&empty, backend.Dialog());
    MoveToScreen(0, 10);
    LineToScreen(200, 10);
    EXPECT_EQ(backend.Pixel(100, 10), 0x00FFFFFFu);
    EXPECT_EQ(DrawSurface.screenWidth, 241); // the size is read all the same
}

} // namespace
