// Small figures in a local plane (metres east and north of an origin): the
// distance of a point to a segment, whether two segments cross, whether a
// point lies inside a closed outline.
#pragma once

#include "geodesy.h"

#include <vector>

std::vector<PlanePoint> ProjectedPoints(const LocalPlane& plane,
                                        const std::vector<GeoPoint>& points);

// The cross product of o->a and o->b: positive when b lies left of o->a.
double Cross(PlanePoint o, PlanePoint a, PlanePoint b);
double PlaneDistance(PlanePoint a, PlanePoint b);
double DistanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b);
// Whether two segments cross (touching is not crossing).
bool SegmentsCross(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d);
// Least distance from a point to the edges of a closed outline.
double DistanceToOutline(PlanePoint p, const std::vector<PlanePoint>& outline);
// Even-odd rule: inside a closed outline (its last point joined to its first).
bool InsideOutline(PlanePoint p, const std::vector<PlanePoint>& outline);
// Twice the signed area: positive when the outline runs anticlockwise.
double SignedDoubleArea(const std::vector<PlanePoint>& outline);
