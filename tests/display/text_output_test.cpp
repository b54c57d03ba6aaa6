// Text lines at the text cursor, in the view font.
#include "app/system_state.h"
#include "display/draw_surface.h"
#include "display/text_output.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Paints the view in one colour, draws text at the text cursor and looks for pixels that changed.
// DrawTextLine composes the text, draws it and moves the cursor down one line pitch, so
// consecutive calls stack. The surface must be initialised before the fill, since the fill uses
// its brush. The background is neither black nor white, which keeps it apart from both the glyphs
// and the box behind them.
class TextOutputTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        dc = backend.GetDC(backend.Dialog());
        InitDrawSurface(&dc, backend.Dialog());
        const RECT all{0, 0, 240, 268};
        SetDrawColor(64, 196, 255);
        FillRect(dc, &all, DrawSurface.fillBrush);
    }
    void TearDown() override { ResetSystemState(); }

    // Columns and rows of the region where text was drawn (black or white).
    struct Extent {
        // The start values are reversed on purpose: the first changed pixel replaces all four, and
        // with no text right and bottom stay at -1.
        int left = 1000, top = 1000, right = -1, bottom = -1;
    };
    Extent TextExtent() {
        Extent e;
        for (int y = 0; y < 268; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (backend.Pixel(x, y) != 0x00FFC440u) {
                    e.left = std::min(e.left, x);
                    e.top = std::min(e.top, y);
                    e.right = std::max(e.right, x);
                    e.bottom = std::max(e.bottom, y);
                }
            }
        }
        return e;
    }
    // The bottom row is not included, so neighbouring ranges such as 240 to 252 and 252 to 264
    // share no row.
    bool HasBlackIn(int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (backend.Pixel(x, y) == 0u) {
                    return true;
                }
            }
        }
        return false;
    }

    TestBackend backend;
    HDC dc = nullptr;
};

TEST_F(TextOutputTest, LinesStackTwelvePixelsApart) {
    SetTextCursor(192, 240);
    DrawTextLine(L"A");
    EXPECT_EQ(TextCursor.y, 252);
    DrawTextLine(L"B");
    DrawTextLine(L"C");
    EXPECT_EQ(TextCursor.x, 192);
    EXPECT_EQ(TextCursor.y, 276);
    EXPECT_TRUE(HasBlackIn(240, 252));
    EXPECT_TRUE(HasBlackIn(252, 264));
    // The third line starts at row 264, so just its top four rows are looked at; the cursor still
    // moves on to 276.
    EXPECT_TRUE(HasBlackIn(264, 268));
}

TEST_F(TextOutputTest, TextIsBlackOnOpaqueWhiteWithinItsLine) {
    SetTextCursor(50, 50);
    DrawTextLine(L"Wrong number");
    const Extent e = TextExtent();
    // The white box begins exactly at the cursor even where the first glyph stroke does not, so
    // left and top can be compared exactly.
    EXPECT_EQ(e.left, 50);
    EXPECT_EQ(e.top, 50);
    EXPECT_LT(e.bottom, 50 + TextLinePitch); // fits the line pitch
    EXPECT_TRUE(HasBlackIn(50, 62));
    EXPECT_EQ(backend.Pixel(e.left, e.top), 0x00FFFFFFu); // the corner is background white
}

TEST_F(TextOutputTest, WidestReadoutEndsInsideTheView) {
    SetTextCursor(192, 240);
    // From column 192 there are 48 columns left for these six characters.
    DrawTextLine(L"TT 360");
    EXPECT_LT(TextExtent().right, 240);
}

TEST_F(TextOutputTest, EmptyTextDrawsNothingAndStillMovesDown) {
    SetTextCursor(10, 10);
    DrawTextLine(L"");
    EXPECT_EQ(TextCursor.y, 22);
    EXPECT_EQ(TextExtent().right, -1);
}

TEST_F(TextOutputTest, LongTextIsCutToThirtyNineCharacters) {
    const std::wstring text(45, L'x');
    ComposeTextLine(text.c_str());
    EXPECT_EQ(TextLineLength, 39);
    // Building a string from the buffer reads up to the terminator, so this also shows that one
    // follows the 39th character.
    EXPECT_EQ(std::wstring(TextLine), std::wstring(39, L'x'));
    // A shorter text after a long one must not keep the old length.
    ComposeTextLine(L"No route");
    EXPECT_EQ(TextLineLength, 8);
}

TEST_F(TextOutputTest, NumbersAreDrawnInDecimal) {
    struct Case {
        int value;
        const wchar_t* text;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int as a
    // literal.
    for (const Case& c : {Case{-7, L"-7"}, Case{8, L"8"}, Case{-2147483647 - 1, L"-2147483648"}}) {
        SetTextCursor(0, 28);
        DrawNumber(c.value);
        EXPECT_EQ(std::wstring(TextLine), c.text);
        EXPECT_EQ(TextCursor.y, 40);
    }
}

TEST_F(TextOutputTest, CursorFarBelowTheScreenDoesNotOverflow) {
    SetTextCursor(0, 2147483647);
    DrawTextLine(L"far");
    // Adding 12 to the largest int would overflow, so the cursor stays where it is.
    EXPECT_EQ(TextCursor.y, 2147483647);
}

} // namespace
