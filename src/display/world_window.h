// The world window: which rectangle of the heading-up view frame (degrees of
// latitude, aircraft at the origin, y ahead) fills the screen, and the mapping
// of world points to pixels.
#pragma once

#include <cstdint>

struct ViewWindowRecord {
    float xMin;
    float yMin;
    float xMax;
    float yMax;
    float width;
    float height;
};

extern ViewWindowRecord ViewWindow;

void SetWorldWindow(float xMin, float yMin, float xMax, float yMax);
std::int32_t MapX(float x);
std::int32_t MapY(float y);
void MoveToWorld(float x, float y);
void LineToWorld(float x, float y);

void ResetWorldWindow();
