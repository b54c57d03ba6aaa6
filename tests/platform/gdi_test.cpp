// Device contexts on the raster: fills, clipping and the mix modes.
#include "platform/draw_target.h"
#include "platform/win_gdi.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF White = 0x00FFFFFF;
constexpr COLORREF Sky = RGB(64, 196, 255);

class GdiTest : public testing::Test {
  protected:
    void SetUp() override {
        dc = backend.GetDC(backend.Dialog());
        brush = CreateSolidBrush(Sky);
    }
    void TearDown() override { DeleteObject(brush); }
    void SelectPen(COLORREF colour) {
        HPEN pen = CreatePen(PS_SOLID, 2, colour);
        SelectObject(dc, pen);
        pens[penCount++] = pen;
    }
    void DeletePens() {
        for (int i = 0; i < penCount; ++i) {
            DeleteObject(pens[i]);
        }
        penCount = 0;
    }

    TestBackend backend;
    HDC dc = nullptr;
    HBRUSH brush = nullptr;
    HPEN pens[8]{};
    int penCount = 0;
};

TEST_F(GdiTest, FillExcludesRightAndBottomEdges) {
    const RECT rect{0, 0, 240, 27};
    FillRect(dc, &rect, brush);
    EXPECT_EQ(backend.Pixel(0, 0), Sky);
    EXPECT_EQ(backend.Pixel(239, 26), Sky);
    EXPECT_EQ(backend.Pixel(0, 27), White);
    const RECT beyond{-100000, 200, 2000000000, 2000000000};
    FillRect(dc, &beyond, brush); // clipped to the client area
    EXPECT_EQ(backend.Pixel(239, 267), Sky);
}

TEST_F(GdiTest, MaskPenAndsWithTheScreen) {
    const RECT rect{0, 0, 240, 268};
    FillRect(dc, &rect, brush);
    SelectPen(RGB(255, 0, 255));
    SetROP2(dc, R2_MASKPEN);
    MoveToEx(dc, 10, 100, nullptr);
    LineTo(dc, 200, 100);
    EXPECT_EQ(backend.Pixel(100, 100), Sky & RGB(255, 0, 255));
    SetROP2(dc, R2_COPYPEN);
    MoveToEx(dc, 10, 150, nullptr);
    LineTo(dc, 200, 150);
    EXPECT_EQ(backend.Pixel(100, 150), RGB(255, 0, 255));
    DeletePens();
}

TEST_F(GdiTest, LinesFarOutsideAreClippedAndDrawTheVisiblePart) {
    SelectPen(RGB(255, 0, 0));
    SetROP2(dc, R2_COPYPEN);
    MoveToEx(dc, -2147483647 - 1, 120, nullptr);
    LineTo(dc, 2147483647, 120);
    EXPECT_EQ(backend.Pixel(0, 120), RGB(255, 0, 0));
    EXPECT_EQ(backend.Pixel(239, 120), RGB(255, 0, 0));
    MoveToEx(dc, -2147483647 - 1, -2147483647 - 1, nullptr);
    LineTo(dc, -2000000000, 2147483647); // wholly outside: nothing drawn
    for (int y = 0; y < 268; y += 10) {
        EXPECT_EQ(backend.Pixel(0, y), y == 120 ? RGB(255, 0, 0) : White);
    }
    DeletePens();
}

// Lines on and just past the edges: the parts inside are drawn, nothing
// spills into the next row or column.
TEST_F(GdiTest, LinesAtTheEdgesStayInsideTheRaster) {
    SelectPen(RGB(255, 0, 0));
    SetROP2(dc, R2_COPYPEN);
    MoveToEx(dc, 240, 50, nullptr); // just right of the last column
    LineTo(dc, 240, 100);
    MoveToEx(dc, 0, 0, nullptr); // along the top row
    LineTo(dc, 239, 0);
    MoveToEx(dc, 10, 268, nullptr); // just below the last row
    LineTo(dc, 200, 268);
    EXPECT_EQ(backend.Pixel(239, 70), RGB(255, 0, 0));
    EXPECT_EQ(backend.Pixel(0, 71), White); // the start of the next row
    EXPECT_EQ(backend.Pixel(100, 0), RGB(255, 0, 0));
    EXPECT_EQ(backend.Pixel(100, 267), RGB(255, 0, 0));
    EXPECT_EQ(backend.Pixel(100, 1), White);
    DeletePens();
}

// A frame a reader has kept (a copy sharing the pixels) stays as it was when
// the raster draws on.
TEST_F(GdiTest, AFrameKeptByAReaderStaysAsItWas) {
    const RECT rect{0, 0, 240, 268};
    FillRect(dc, &rect, brush);
    const QImage kept = backend.Surface().Image();
    SelectPen(RGB(255, 0, 0));
    MoveToEx(dc, 10, 100, nullptr);
    LineTo(dc, 200, 100);
    const RECT corner{0, 0, 20, 20};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &corner, black);
    DeleteObject(black);
    EXPECT_EQ(kept.pixel(100, 100), qRgb(64, 196, 255));
    EXPECT_EQ(kept.pixel(5, 5), qRgb(64, 196, 255));
    EXPECT_EQ(backend.Pixel(100, 100), RGB(255, 0, 0));
    EXPECT_EQ(backend.Pixel(5, 5), RGB(0, 0, 0));
    DeletePens();
}

TEST_F(GdiTest, DeletingTheSelectedPenFallsBackToTheDefault) {
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen)); // a deleted object is gone
    MoveToEx(dc, 10, 10, nullptr);
    EXPECT_TRUE(LineTo(dc, 100, 10));
    EXPECT_EQ(backend.Pixel(50, 10), 0u);
}

TEST_F(GdiTest, OperationsOnAMissingContextFailQuietly) {
    const RECT rect{0, 0, 10, 10};
    EXPECT_EQ(FillRect(nullptr, &rect, brush), 0);
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
    EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, L"x", 1, nullptr));
    EXPECT_EQ(SelectObject(nullptr, brush), nullptr);
}

} // namespace
