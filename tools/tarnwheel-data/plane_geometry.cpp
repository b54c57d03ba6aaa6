/*
 * Works out distances, crossings, containment and area on a flat plane. ProjectedPoints turns
 * geographic points into plane points in the same order, and the other functions take plane
 * points. Outlines close themselves: the last vertex is joined to the first, which need not be
 * repeated.
 */
#include "plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

double Cross(PlanePoint o, PlanePoint a, PlanePoint b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

std::vector<PlanePoint> ProjectedPoints(const LocalPlane& plane,
                                        const std::vector<GeoPoint>& points) {
    std::vector<PlanePoint> result;
    result.reserve(points.size());
    for (const GeoPoint& point : points) {
        result.push_back(ToPlane(plane, point));
    }
    return result;
}

double PlaneDistance(PlanePoint a, PlanePoint b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

double DistanceToSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Where the perpendicular from p meets the line, 0 at a and 1 at b. A segment without length
    // gives 0, so the result is the distance to a.
    double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    // Past an end that end is nearest: for a (0,0), b (10,0) and p (13,4), t drops from 1.3 to 1
    // and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return PlaneDistance(p, PlanePoint{a.x + t * dx, a.y + t * dy});
}

bool SegmentsCross(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d) {
    const double d1 = Cross(a, b, c);
    const double d2 = Cross(a, b, d);
    const double d3 = Cross(c, d, a);
    const double d4 = Cross(c, d, b);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
           ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

double DistanceToOutline(PlanePoint p, const std::vector<PlanePoint>& outline) {
    // Stays infinite for an outline without points.
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < outline.size(); ++i) {
        nearest =
            std::min(nearest, DistanceToSegment(p, outline[i], outline[(i + 1) % outline.size()]));
    }
    return nearest;
}

bool InsideOutline(PlanePoint p, const std::vector<PlanePoint>& outline) {
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const PlanePoint& a = outline[i];
        const PlanePoint& b = outline[j];
        // Ends on different sides of p's height rule out level edges, and with them a division by
        // zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

double SignedDoubleArea(const std::vector<PlanePoint>& outline) {
    double area = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const PlanePoint& a = outline[i];
        const PlanePoint& b = outline[(i + 1) % outline.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}
