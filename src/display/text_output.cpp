/*
 * Copies a text into the shared TextLine buffer, draws it at the text cursor and moves the cursor
 * down, so successive calls stack lines. The cursor is also set by MoveToWorld, so text drawn
 * after a world move starts at that point.
 */
#include "display/text_output.h"

#include "display/draw_surface.h"
#include "platform/win_crt.h"

#include <cstdint>
#include <cwchar>

wchar_t TextLine[TextLineCapacity];
std::int32_t TextLineLength = 0;

void SetTextCursor(int x, int y) {
    TextCursor.x = x;
    TextCursor.y = y;
}

void ComposeTextLine(const wchar_t* text) {
    TextLine[0] = L'\0';
    int length = 0;
    // A null text gives an empty line, and longer texts are cut at 39 characters to leave room for
    // the terminator.
    while (text != nullptr && text[length] != L'\0' && length < TextLineCapacity - 1) {
        TextLine[length] = text[length];
        ++length;
    }
    TextLine[length] = L'\0';
    TextLineLength = length;
}

void DrawTextLine(const wchar_t* text) {
    ComposeTextLine(text);
    HDC dc = DrawSurface.dc != nullptr ? *DrawSurface.dc : nullptr;
    ExtTextOutW(dc, TextCursor.x, TextCursor.y, 0, nullptr, TextLine,
                static_cast<UINT>(TextLineLength), nullptr);
    // Saturates: a cursor placed on a far-off point must not overflow.
    TextCursor.y =
        TextCursor.y > INT32_MAX - TextLinePitch ? INT32_MAX : TextCursor.y + TextLinePitch;
}

void DrawNumber(std::int32_t value) {
    // Fits the longest value, -2147483648: 11 characters and the terminator.
    wchar_t number[12];
    _snwprintf(number, 12, L"%d", value);
    DrawTextLine(number);
}
