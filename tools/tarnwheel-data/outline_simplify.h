// Fewer vertices for an outline: Visvalingam-Whyatt elimination (the vertex
// whose triangle with its neighbours has the least area goes first), and the
// measure of how far a simplified outline departs from the true one.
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

// How far, in metres, one closed outline departs from the other: the
// greatest distance from a vertex of either to the nearest edge of the
// other (both ways, so a dropped bulge and a moved vertex both count).
// Measured in an azimuthal equidistant plane around the middle of the
// true outline, where distances of a few miles are true to well under a
// metre.
double DepartureMetres(const std::vector<GeoPoint>& trueOutline,
                       const std::vector<GeoPoint>& simplified);
