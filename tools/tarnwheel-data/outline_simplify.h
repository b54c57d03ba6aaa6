// Fewer vertices for an outline, never inside it. Each step either drops a
// vertex where the outline turns inwards (the outline grows by the
// triangle it cut in) or replaces the two ends of an edge by the point
// where the edges before and after it meet when extended (the outline grows
// by the triangle over that edge), whichever adds the least area; so every
// step contains the outline before it, and the last contains the true one.
// All of it is measured in the plane where the program's straight lines
// are straight (see LocalPlane).
#pragma once

#include "geodesy.h"

#include <vector>

// A closed outline of at most k vertices (k at least 3) around the true
// one: every point of the true boundary lies inside it or within
// CoverToleranceMetres of its edges. The true outline itself when it has
// no more than k vertices.
std::vector<GeoPoint> OutlineAround(const std::vector<GeoPoint>& truth, int k);
inline constexpr double CoverToleranceMetres = 5.0;

// How far the true boundary lies outside the outline at most, in metres:
// 0 when the outline contains it. The boundary is sampled every
// SampleMetres along its edges, and the outline's vertices that cut into
// it are measured too.
double UncoveredMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline);
inline constexpr double SampleMetres = 50.0;

// How far the outline lies outside the true boundary at most, in metres:
// its vertices and the middles of its edges measured to the true boundary.
double ExcessMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline);
