#include "outline_simplify.h"

#include "plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The outline as it is simplified: a ring of the points still in it.
struct Ring {
    std::vector<PlanePoint> point;
    std::vector<std::size_t> before;
    std::vector<std::size_t> after;
    std::vector<char> alive;
    std::vector<double> dropCost;     // dropping the vertex: inf unless it turns inwards
    std::vector<double> collapseCost; // its edge to the next replaced by one point
    std::vector<PlanePoint> collapsePoint;
    std::size_t count;
    std::size_t start; // a point still in it
};

constexpr double Never = std::numeric_limits<double>::infinity();

// The costs of the two steps at vertex i, in an anticlockwise ring.
void Price(Ring& ring, std::size_t i) {
    const std::size_t u = ring.before[i];
    const std::size_t w = ring.after[i];
    const std::size_t x = ring.after[w];
    const PlanePoint& pu = ring.point[u];
    const PlanePoint& pv = ring.point[i];
    const PlanePoint& pw = ring.point[w];
    const PlanePoint& px = ring.point[x];
    const double turn = Cross(pu, pv, pw);
    ring.dropCost[i] = turn <= 0.0 ? -turn / 2.0 : Never;
    ring.collapseCost[i] = Never;
    if (x == u) {
        return; // a triangle
    }
    // v + s (v - u) = w + t (w - x), with s and t at least 0.
    const PlanePoint d1{pv.x - pu.x, pv.y - pu.y};
    const PlanePoint d2{pw.x - px.x, pw.y - px.y};
    const double det = d1.x * (-d2.y) - d1.y * (-d2.x);
    if (std::fabs(det) < 1e-12) {
        return;
    }
    const PlanePoint gap{pw.x - pv.x, pw.y - pv.y};
    const double s = (gap.x * (-d2.y) - gap.y * (-d2.x)) / det;
    const double t = (d1.x * gap.y - d1.y * gap.x) / det;
    if (s < 0.0 || t < 0.0) {
        return;
    }
    const PlanePoint p{pv.x + s * d1.x, pv.y + s * d1.y};
    const double area = Cross(pv, pw, p); // negative: p lies outside the edge
    if (area > 0.0) {
        return;
    }
    ring.collapseCost[i] = -area / 2.0;
    ring.collapsePoint[i] = p;
}

void PriceAround(Ring& ring, std::size_t i) {
    std::size_t at = i;
    for (int n = 0; n < 2; ++n) {
        at = ring.before[at];
    }
    for (int n = 0; n < 5; ++n) {
        Price(ring, at);
        at = ring.after[at];
    }
}

void Unlink(Ring& ring, std::size_t i) {
    ring.after[ring.before[i]] = ring.after[i];
    ring.before[ring.after[i]] = ring.before[i];
    ring.alive[i] = 0;
    ring.start = ring.after[i];
    --ring.count;
}

// Simplifies the anticlockwise outline to k points, each step growing it;
// false when no step grows it (left to the caller's last resort).
bool Simplify(Ring& ring, std::size_t k) {
    for (std::size_t i = 0; i < ring.point.size(); ++i) {
        Price(ring, i);
    }
    while (ring.count > k) {
        std::size_t best = 0;
        double bestCost = Never;
        bool collapse = false;
        std::size_t i = ring.start;
        for (std::size_t n = 0; n < ring.count; ++n, i = ring.after[i]) {
            if (ring.dropCost[i] < bestCost) {
                bestCost = ring.dropCost[i];
                best = i;
                collapse = false;
            }
            if (ring.collapseCost[i] < bestCost) {
                bestCost = ring.collapseCost[i];
                best = i;
                collapse = true;
            }
        }
        if (bestCost == Never) {
            return false;
        }
        if (collapse) {
            ring.point[best] = ring.collapsePoint[best];
            Unlink(ring, ring.after[best]);
            PriceAround(ring, best);
        } else {
            const std::size_t neighbour = ring.before[best];
            Unlink(ring, best);
            PriceAround(ring, neighbour);
        }
    }
    return true;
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

std::vector<GeoPoint> OutlineAround(const std::vector<GeoPoint>& truth, int k) {
    if (static_cast<int>(truth.size()) <= k || truth.size() < 3) {
        return truth;
    }
    const LocalPlane plane{MiddleOf(truth)};
    const std::vector<PlanePoint> points = ProjectedPoints(plane, truth);
    Ring ring;
    ring.point = points;
    if (SignedDoubleArea(points) < 0.0) {
        std::reverse(ring.point.begin(), ring.point.end());
    }
    const std::size_t n = points.size();
    ring.count = n;
    ring.alive.assign(n, 1);
    ring.start = 0;
    ring.dropCost.assign(n, Never);
    ring.collapseCost.assign(n, Never);
    ring.collapsePoint.assign(n, PlanePoint{0.0, 0.0});
    for (std::size_t i = 0; i < n; ++i) {
        ring.before.push_back((i + n - 1) % n);
        ring.after.push_back((i + 1) % n);
    }
    std::vector<PlanePoint> around;
    if (Simplify(ring, static_cast<std::size_t>(std::max(k, 3)))) {
        for (std::size_t i = 0; i < n; ++i) {
            if (ring.alive[i]) {
                around.push_back(ring.point[i]);
            }
        }
    }
    // An outline that crossed itself on the way is no sure cover: the box.
    if (around.empty() || Uncovered(points, around) > CoverToleranceMetres) {
        around = BoxAround(points);
    }
    return Unprojected(plane, around);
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
        // A vertex pokes out farthest; the middle of an edge can too.
        for (int s = 0; s < 2; ++s) {
            const double t = s / 2.0;
            const PlanePoint p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            if (!InsideOutline(p, inner)) {
                worst = std::max(worst, DistanceToOutline(p, inner));
            }
        }
    }
    return worst;
}
