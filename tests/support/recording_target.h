// A raster that records what reaches it (lines, fills and texts after the
// device context has clipped them), for tests that check geometry exactly.
#pragma once

#include "platform/draw_target.h"

#include <string>
#include <vector>

class RecordingTarget : public DrawTarget {
  public:
    struct Line {
        int x0, y0, x1, y1;
        COLORREF colour;
        int width;
        int mixMode;
    };
    struct Text {
        int x, y;
        std::wstring text;
    };

    int Width() const override { return 240; }
    int Height() const override { return 268; }
    void Fill(int, int, int, int, COLORREF) override {}
    void Line(int x0, int y0, int x1, int y1, COLORREF colour, int width, int mixMode) override {
        lines.push_back({x0, y0, x1, y1, colour, width, mixMode});
    }
    void Text(int x, int y, const wchar_t* text, int length) override {
        texts.push_back({x, y, std::wstring(text, static_cast<std::size_t>(length))});
    }
    COLORREF Pixel(int, int) const override { return 0; }
    void Clear() {
        lines.clear();
        texts.clear();
    }

    std::vector<struct Line> lines;
    std::vector<struct Text> texts;
};
