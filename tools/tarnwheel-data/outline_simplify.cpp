#include "outline_simplify.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::vector<PlanePoint> Projected(const LocalPlane& plane, const std::vector<GeoPoint>& points) {
    std::vector<PlanePoint> result;
    result.reserve(points.size());
    for (const GeoPoint& point : points) {
        result.push_back(ToPlane(plane, point));
    }
    return result;
}

double TriangleArea(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

double DistanceToSegment(const PlanePoint& p, const PlanePoint& a, const PlanePoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Greatest distance from a vertex of from to the closed outline to.
double OneWay(const std::vector<PlanePoint>& from, const std::vector<PlanePoint>& to) {
    double worst = 0.0;
    for (const PlanePoint& p : from) {
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < to.size(); ++i) {
            nearest = std::min(nearest, DistanceToSegment(p, to[i], to[(i + 1) % to.size()]));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

} // namespace

std::vector<int> EliminationOrder(const std::vector<GeoPoint>& outline) {
    const LocalPlane plane{MiddleOf(outline)};
    const std::vector<PlanePoint> points = Projected(plane, outline);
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
    std::vector<bool> kept(outline.size(), false);
    const int count = std::min(k, static_cast<int>(order.size()));
    for (int i = 0; i < count; ++i) {
        kept[static_cast<std::size_t>(order[order.size() - 1 - static_cast<std::size_t>(i)])] =
            true;
    }
    std::vector<GeoPoint> result;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        if (kept[i]) {
            result.push_back(outline[i]);
        }
    }
    return result;
}

double DepartureMetres(const std::vector<GeoPoint>& trueOutline,
                       const std::vector<GeoPoint>& simplified) {
    if (trueOutline.empty() || simplified.empty()) {
        return 0.0;
    }
    const LocalPlane plane{MiddleOf(trueOutline)};
    const std::vector<PlanePoint> truth = Projected(plane, trueOutline);
    const std::vector<PlanePoint> simple = Projected(plane, simplified);
    return std::max(OneWay(truth, simple), OneWay(simple, truth));
}
