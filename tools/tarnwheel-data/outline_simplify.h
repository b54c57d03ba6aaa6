// Fewer vertices for an outline, laid from the outside: the vertices to keep
// are chosen by Visvalingam-Whyatt elimination (the vertex whose triangle
// with its neighbours has the least area goes first), then every edge is
// moved out past the part of the true boundary it stands for, so that the
// simplified outline contains the true one. All of it is measured in the
// plane where the program's straight lines are straight (see LocalPlane).
#pragma once

#include "geodesy.h"

#include <vector>

// The order in which the vertices of a closed outline are eliminated: the
// indices of all vertices, the least important first. Keeping the last k
// of them (in outline order) gives the outline simplified to k vertices.
std::vector<int> EliminationOrder(const std::vector<GeoPoint>& outline);

// The outline reduced to k vertices (k at least 3 or the whole outline),
// in outline order, from an elimination order.
std::vector<GeoPoint> KeepVertices(const std::vector<GeoPoint>& outline,
                                   const std::vector<int>& order, int k);

// A closed outline of at most k vertices (k at least 3) around the true
// one: every point of the true boundary lies inside it or within
// CoverToleranceMetres of its edges. The true outline itself when it has
// no more than k vertices.
std::vector<GeoPoint> OutlineAround(const std::vector<GeoPoint>& truth,
                                    const std::vector<int>& order, int k);
inline constexpr double CoverToleranceMetres = 5.0;

// How far the true boundary lies outside the outline at most, in metres:
// 0 when the outline contains it. The boundary is sampled every
// SampleMetres along its edges, and the outline's vertices that cut into
// it are measured too.
double UncoveredMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline);
inline constexpr double SampleMetres = 50.0;

// How far the outline lies outside the true boundary at most, in metres:
// its vertices and points along its edges measured to the true boundary.
double ExcessMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline);
