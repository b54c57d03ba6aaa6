#include "outline_simplify.h"

#include "plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

double TriangleArea(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

// Indices of the k vertices kept, in outline order.
std::vector<std::size_t> KeptIndices(std::size_t size, const std::vector<int>& order, int k) {
    std::vector<bool> kept(size, false);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(k, 0)), order.size());
    for (std::size_t i = 0; i < count; ++i) {
        kept[static_cast<std::size_t>(order[order.size() - 1 - i])] = true;
    }
    std::vector<std::size_t> result;
    for (std::size_t i = 0; i < size; ++i) {
        if (kept[i]) {
            result.push_back(i);
        }
    }
    return result;
}

struct Edge {
    PlanePoint normal; // outward, unit length
    double offset;     // normal . q of the moved edge's line
    PlanePoint end;    // the kept vertex the edge ends at
};

// The vertex where edge a and the edge b after it meet, moved out.
PlanePoint Corner(const Edge& a, const Edge& b, double extra) {
    const double ca = a.offset + extra;
    const double cb = b.offset + extra;
    const double det = a.normal.x * b.normal.y - a.normal.y * b.normal.x;
    const double turnCos = a.normal.x * b.normal.x + a.normal.y * b.normal.y;
    // Nearly in line (either way round): both edges moved out by the larger
    // offset along their mean normal, so neither line is crossed inwards.
    if (std::fabs(det) < 0.1 && turnCos > 0.0) {
        PlanePoint mean{a.normal.x + b.normal.x, a.normal.y + b.normal.y};
        const double length = std::hypot(mean.x, mean.y);
        mean = PlanePoint{mean.x / length, mean.y / length};
        const double along = a.end.x * a.normal.x + a.end.y * a.normal.y;
        const double alongB = a.end.x * b.normal.x + a.end.y * b.normal.y;
        const double out =
            std::max(ca - along, cb - alongB) / (mean.x * a.normal.x + mean.y * a.normal.y);
        return PlanePoint{a.end.x + mean.x * out, a.end.y + mean.y * out};
    }
    if (std::fabs(det) < 1e-9) {
        // Turning back on itself: left to the check, which widens or boxes it.
        const double out = ca - (a.end.x * a.normal.x + a.end.y * a.normal.y);
        return PlanePoint{a.end.x + a.normal.x * out, a.end.y + a.normal.y * out};
    }
    return PlanePoint{(ca * b.normal.y - cb * a.normal.y) / det,
                      (a.normal.x * cb - b.normal.x * ca) / det};
}

std::vector<GeoPoint> Unprojected(const LocalPlane& plane, const std::vector<PlanePoint>& points) {
    std::vector<GeoPoint> result;
    result.reserve(points.size());
    for (const PlanePoint& point : points) {
        result.push_back(FromPlane(plane, point));
    }
    return result;
}

// The box around the points, a little larger: the last resort, which always
// contains them.
std::vector<PlanePoint> BoxAround(const std::vector<PlanePoint>& points) {
    double west = points[0].x;
    double east = west;
    double south = points[0].y;
    double north = south;
    for (const PlanePoint& p : points) {
        west = std::min(west, p.x);
        east = std::max(east, p.x);
        south = std::min(south, p.y);
        north = std::max(north, p.y);
    }
    const double margin = CoverToleranceMetres;
    return {{west - margin, south - margin},
            {east + margin, south - margin},
            {east + margin, north + margin},
            {west - margin, north + margin}};
}

double Uncovered(const std::vector<PlanePoint>& truth, const std::vector<PlanePoint>& outline) {
    double worst = 0.0;
    auto measure = [&](PlanePoint p) {
        if (!InsideOutline(p, outline)) {
            worst = std::max(worst, DistanceToOutline(p, outline));
        }
    };
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const PlanePoint& a = truth[i];
        const PlanePoint& b = truth[(i + 1) % truth.size()];
        const int pieces =
            std::max(1, static_cast<int>(std::ceil(PlaneDistance(a, b) / SampleMetres)));
        for (int s = 0; s < pieces; ++s) {
            const double t = static_cast<double>(s) / pieces;
            measure(PlanePoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    // A vertex of the outline inside the true boundary cuts into it.
    for (const PlanePoint& v : outline) {
        if (InsideOutline(v, truth)) {
            worst = std::max(worst, DistanceToOutline(v, truth));
        }
    }
    return worst;
}

} // namespace

std::vector<int> EliminationOrder(const std::vector<GeoPoint>& outline) {
    const LocalPlane plane{MiddleOf(outline)};
    const std::vector<PlanePoint> points = ProjectedPoints(plane, outline);
    std::vector<int> alive;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        alive.push_back(i);
    }
    std::vector<int> order;
    // Each round removes the vertex of least area with its two neighbours
    // of the outline as it stands; the last three go in any order.
    while (alive.size() > 3) {
        std::size_t least = 0;
        double leastArea = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < alive.size(); ++k) {
            const PlanePoint& before = points[alive[(k + alive.size() - 1) % alive.size()]];
            const PlanePoint& after = points[alive[(k + 1) % alive.size()]];
            const double area = TriangleArea(before, points[alive[k]], after);
            if (area < leastArea) {
                leastArea = area;
                least = k;
            }
        }
        order.push_back(alive[least]);
        alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(least));
    }
    order.insert(order.end(), alive.begin(), alive.end());
    return order;
}

std::vector<GeoPoint> KeepVertices(const std::vector<GeoPoint>& outline,
                                   const std::vector<int>& order, int k) {
    std::vector<GeoPoint> result;
    for (const std::size_t i : KeptIndices(outline.size(), order, k)) {
        result.push_back(outline[i]);
    }
    return result;
}

std::vector<GeoPoint> OutlineAround(const std::vector<GeoPoint>& truth,
                                    const std::vector<int>& order, int k) {
    if (static_cast<int>(truth.size()) <= k || truth.size() < 3) {
        return truth;
    }
    const LocalPlane plane{MiddleOf(truth)};
    const std::vector<PlanePoint> points = ProjectedPoints(plane, truth);
    const std::vector<std::size_t> kept = KeptIndices(points.size(), order, k);
    const double turn = SignedDoubleArea(points) >= 0.0 ? 1.0 : -1.0; // anticlockwise: 1
    // Each edge from one kept vertex to the next stands for the part of the
    // true boundary between them; its line is moved out past all of it.
    std::vector<Edge> edges;
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const PlanePoint& from = points[kept[j]];
        const std::size_t last = kept[(j + 1) % kept.size()];
        const PlanePoint& to = points[last];
        const double length = PlaneDistance(from, to);
        Edge edge{};
        edge.end = to;
        edge.normal = length > 0.0 ? PlanePoint{turn * (to.y - from.y) / length,
                                                -turn * (to.x - from.x) / length}
                                   : PlanePoint{0.0, 0.0};
        double reach = 0.0;
        for (std::size_t i = kept[j];; i = (i + 1) % points.size()) {
            reach = std::max(reach, (points[i].x - from.x) * edge.normal.x +
                                        (points[i].y - from.y) * edge.normal.y);
            if (i == last) {
                break;
            }
        }
        edge.offset = from.x * edge.normal.x + from.y * edge.normal.y + reach;
        edges.push_back(edge);
    }
    // Where the edges' lines meet does not always close every gap (a part
    // of the boundary reaching past the end of its edge): then all edges go
    // out further, and at last a box is laid around the whole.
    double extra = 0.0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::vector<PlanePoint> corners;
        for (std::size_t j = 0; j < edges.size(); ++j) {
            corners.push_back(Corner(edges[j], edges[(j + 1) % edges.size()], extra));
        }
        const double uncovered = Uncovered(points, corners);
        if (uncovered <= CoverToleranceMetres) {
            return Unprojected(plane, corners);
        }
        extra += uncovered + CoverToleranceMetres;
    }
    return Unprojected(plane, BoxAround(points));
}

double UncoveredMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline) {
    if (truth.empty() || outline.empty()) {
        return 0.0;
    }
    const LocalPlane plane{MiddleOf(truth)};
    return Uncovered(ProjectedPoints(plane, truth), ProjectedPoints(plane, outline));
}

double ExcessMetres(const std::vector<GeoPoint>& truth, const std::vector<GeoPoint>& outline) {
    if (truth.empty() || outline.empty()) {
        return 0.0;
    }
    const LocalPlane plane{MiddleOf(truth)};
    const std::vector<PlanePoint> inner = ProjectedPoints(plane, truth);
    const std::vector<PlanePoint> outer = ProjectedPoints(plane, outline);
    double worst = 0.0;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const PlanePoint& a = outer[i];
        const PlanePoint& b = outer[(i + 1) % outer.size()];
        for (int s = 0; s < 4; ++s) {
            const double t = s / 4.0;
            const PlanePoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            if (!InsideOutline(p, inner)) {
                worst = std::max(worst, DistanceToOutline(p, inner));
            }
        }
    }
    return worst;
}
