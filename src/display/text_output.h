// Text lines drawn at the text cursor, which moves down one line pitch per
// line.
#pragma once

#include <cstdint>

inline constexpr int TextLineCapacity = 40;
inline constexpr int TextLinePitch = 12;

extern wchar_t TextLine[TextLineCapacity];
extern std::int32_t TextLineLength;

void SetTextCursor(int x, int y);
void ComposeTextLine(const wchar_t* text);
void DrawTextLine(const wchar_t* text);
void DrawNumber(std::int32_t value);
