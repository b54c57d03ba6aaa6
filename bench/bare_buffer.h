// The reference for the raster: the drawing calls of a cycle recorded once,
// then replayed into a plain 32-bit buffer with simple loops (the same line
// steps, fills and glyph masks as the raster), so that what the Qt raster
// costs beyond the bare drawing shows.
#pragma once

#include "platform/draw_target.h"
#include "platform/qt/raster_surface.h"
#include "platform/win_gdi.h"

#include <cstdint>
#include <string>
#include <vector>

// One shape serves all three kinds. A fill keeps its edges in x0 to y1, right and bottom excluded;
// a text uses only x0, y0 and its string, and leaves the other numbers 0.
struct DrawCall {
    enum class Kind { Fill, Line, Text } kind;
    int x0, y0, x1, y1;
    COLORREF colour;
    int width;
    int mixMode;
    std::wstring text;
};

// Records what reaches the raster, at the raster's size.
class CallRecorder : public DrawTarget {
  public:
    CallRecorder(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Fill(int left, int top, int right, int bottom, COLORREF colour) override {
        calls.push_back({DrawCall::Kind::Fill, left, top, right, bottom, colour, 0, 0, {}});
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) override {
        calls.push_back({DrawCall::Kind::Line, x0, y0, x1, y1, colour, width, mixMode, {}});
    }
    // The characters are copied because the replay comes after the caller's pointer may have gone;
    // length decides the end, not a terminator.
    void Text(int x, int y, const wchar_t* text, int length) override {
        calls.push_back({DrawCall::Kind::Text, x, y, 0, 0, 0, 0, 0,
                         std::wstring(text, static_cast<std::size_t>(length))});
    }
    // Nothing is drawn here, so code that reads a pixel back while being recorded gets black.
    COLORREF Pixel(int, int) const override { return 0; }

    // Kept in the order of arrival, which the replay needs: later calls paint over earlier ones.
    std::vector<DrawCall> calls;

  private:
    int width_;
    int height_;
};

class BareBuffer {
  public:
    // White, as the raster starts; glyph masks from the raster, so the text
    // is the same.
    BareBuffer(int width, int height, const RasterSurface& glyphs)
        : width_(width), height_(height), textHeight_(glyphs.TextHeight()),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu) {
        // The glyphs of codes 0 to 255 are copied up front, so a replay never calls into the
        // raster. Each has 32 row slots, hence TextHeight() must not exceed 32, or Text() would
        // read past them.
        for (int c = 0; c < 256; ++c) {
            advance_[c] = glyphs.GlyphAdvance(static_cast<wchar_t>(c));
            for (int row = 0; row < 32; ++row) {
                rows_[c][row] = glyphs.GlyphRow(static_cast<wchar_t>(c), row);
            }
        }
    }

    // The buffer is not cleared first: a second replay draws over the result of the one before.
    void Replay(const std::vector<DrawCall>& calls) {
        for (const DrawCall& call : calls) {
            switch (call.kind) {
            case DrawCall::Kind::Fill:
                Fill(call.x0, call.y0, call.x1, call.y1, Rgb(call.colour));
                break;
            case DrawCall::Kind::Line:
                Line(call);
                break;
            case DrawCall::Kind::Text:
                Text(call.x0, call.y0, call.text);
                break;
            }
        }
    }
    const std::uint32_t* Pixels() const { return pixels_.data(); }

  private:
    // COLORREF holds red in its lowest byte, the buffer holds blue there, so the two swap while
    // green stays and alpha is set: 0x00123456 becomes 0xFF563412.
    static std::uint32_t Rgb(COLORREF colour) {
        return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    }
    void Put(int x, int y, std::uint32_t colour, bool mask) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            std::uint32_t& pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
            // Masking ANDs the pen with what is there: on white it gives the pen's colour, and
            // black stays black.
            pixel = mask ? (pixel & colour) | 0xFF000000u : colour;
        }
    }
    void Fill(int left, int top, int right, int bottom, std::uint32_t colour) {
        // Clipping happens once, in the loop bounds, so the inner store needs no test as in Put().
        // An empty or reversed rectangle draws nothing.
        for (int y = top < 0 ? 0 : top; y < bottom && y < height_; ++y) {
            for (int x = left < 0 ? 0 : left; x < right && x < width_; ++x) {
                pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
            }
        }
    }
    void Line(const DrawCall& call) {
        const std::uint32_t colour = Rgb(call.colour);
        const bool mask = call.mixMode == R2_MASKPEN;
        // The pen's pixels lie across the line: width 3 gives offsets -1 to 1, width 2 gives -1
        // and 0, and width 0 still gives one pixel.
        const int spanFrom = -(call.width / 2);
        const int spanTo = spanFrom + (call.width > 0 ? call.width : 1);
        const int dx = call.x1 > call.x0 ? call.x1 - call.x0 : call.x0 - call.x1;
        const int dy = call.y1 > call.y0 ? call.y1 - call.y0 : call.y0 - call.y1;
        const int stepX = call.x1 > call.x0 ? 1 : -1;
        const int stepY = call.y1 > call.y0 ? 1 : -1;
        const bool alongX = dx >= dy;
        const int steps = alongX ? dx : dy;
        // Integer line stepping along the longer axis; error tells when the shorter axis moves
        // too. From (0,0) to (5,2) error starts at 2 and the pixels are (0,0), (1,0), (2,1),
        // (3,1), (4,2). The end point is left out, so a line of no length draws nothing.
        int error = steps / 2;
        int x = call.x0;
        int y = call.y0;
        for (int i = 0; i < steps; ++i) {
            for (int offset = spanFrom; offset < spanTo; ++offset) {
                if (alongX) {
                    Put(x, y + offset, colour, mask);
                } else {
                    Put(x + offset, y, colour, mask);
                }
            }
            if (alongX) {
                x += stepX;
                error -= dy;
                if (error < 0) {
                    y += stepY;
                    error += dx;
                }
            } else {
                y += stepY;
                error -= dx;
                if (error < 0) {
                    x += stepX;
                    error += dy;
                }
            }
        }
    }
    void Text(int x, int y, const std::wstring& text) {
        // The whole width is needed first, because the white background goes down before any
        // glyph. Codes from 256 up add no width here and are skipped below, so both loops agree;
        // the unsigned cast sends negative values the same way.
        int width = 0;
        for (const wchar_t c : text) {
            width += static_cast<std::uint32_t>(c) < 256 ? advance_[c] : 0;
        }
        Fill(x, y, x + width, y + textHeight_, 0xFFFFFFFFu);
        for (const wchar_t c : text) {
            if (static_cast<std::uint32_t>(c) >= 256) {
                continue;
            }
            for (int row = 0; row < textHeight_; ++row) {
                if (rows_[c][row] == 0) {
                    continue;
                }
                for (int column = 0; column < advance_[c]; ++column) {
                    // Bit 0 is the leftmost column. Rows have 32 bits, so an advance above 32
                    // would shift too far.
                    if ((rows_[c][row] >> column & 1u) != 0) {
                        Put(x + column, y + row, 0xFF000000u, false);
                    }
                }
            }
            x += advance_[c];
        }
    }

    int width_;
    int height_;
    int textHeight_;
    std::vector<std::uint32_t> pixels_;
    // Both tables are indexed by character code, so every access needs a code below 256.
    int advance_[256];
    std::uint32_t rows_[256][32];
};
