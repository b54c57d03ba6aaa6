// The heading-up perspective projection: a position becomes an offset from
// the aircraft with the track pointing up (RotatedPoint, degrees of
// latitude), then a point compressed towards the horizon (ProjectedPoint,
// world units). Both are result registers, overwritten by every call.
#pragma once

struct ViewPoint {
    float x;
    float y;
};

extern ViewPoint RotatedPoint;
extern ViewPoint ProjectedPoint;

void ProjectHeadingUp(float longitude, float latitude);
void RotateIntoView(float x1, float y1, float x2, float y2, float angle);
void ProjectPerspective(float x, float y);

void ResetProjection();
