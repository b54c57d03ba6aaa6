/*
 * Turns the places of a directory into pixels. PointsOfMap gathers them, FrameAround fits a
 * centre, one scale and a picture size to them, and PixelOf then places a point by that frame.
 * Pixels can be compared only within one frame.
 */
#include "map_frame.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MarginShare = 0.06; // of each side, around the points
constexpr double LeastSpanNm = 10.0;

} // namespace

MapFrame FrameAround(const std::vector<MapPoint>& points, int longSide) {
    double south = 0.0, north = 0.0, west = 0.0, east = 0.0;
    if (!points.empty()) {
        // Starting from the first point keeps 0,0 out of the bounds when there are points.
        south = north = points.front().latitude;
        west = east = points.front().longitude;
        for (const MapPoint& point : points) {
            south = std::min(south, point.latitude);
            north = std::max(north, point.latitude);
            west = std::min(west, point.longitude);
            east = std::max(east, point.longitude);
        }
    }
    MapFrame frame{};
    frame.centre = MapPoint{(south + north) / 2.0, (west + east) / 2.0};
    frame.cosLatitude = std::max(std::cos(frame.centre.latitude * M_PI / 180.0), 0.01);
    // A degree of latitude is 60 NM. The floor gives even a single point a span, so the division
    // for the scale never meets zero.
    const double spanEastNm = std::max((east - west) * 60.0 * frame.cosLatitude, LeastSpanNm);
    const double spanNorthNm = std::max((north - south) * 60.0, LeastSpanNm);
    const double longSpanNm = std::max(spanEastNm, spanNorthNm);
    const double usable = longSide * (1.0 - 2.0 * MarginShare);
    frame.pixelsPerNm = usable / longSpanNm;
    const int least = std::max(longSide / 4, 1);
    auto side = [&](double spanNm) {
        // Dividing by usable gives the shorter side the same share of margin. With longSide 1000
        // and spans of 60 and 30 NM, the scale is 880 / 60 = 14.67 pixels per NM and the shorter
        // side about 500; below 250 it is held at 250.
        return std::max(static_cast<int>(std::ceil(spanNm * frame.pixelsPerNm / usable * longSide)),
                        least);
    };
    frame.width = spanEastNm >= spanNorthNm ? longSide : side(spanEastNm);
    frame.height = spanNorthNm > spanEastNm ? longSide : side(spanNorthNm);
    return frame;
}

std::vector<MapPoint> PointsOfMap(const MapData& data) {
    std::vector<MapPoint> points;
    for (const MapWaypoint& waypoint : data.waypoints) {
        points.push_back(waypoint.place);
        if (waypoint.hasRunway) {
            points.push_back(waypoint.runwayEnd[0]);
            points.push_back(waypoint.runwayEnd[1]);
        }
    }
    for (const MapZone& zone : data.zones) {
        points.insert(points.end(), zone.vertices.begin(), zone.vertices.end());
    }
    for (const MapRoute& route : data.routes) {
        points.insert(points.end(), route.points.begin(), route.points.end());
    }
    return points;
}

MapPixel PixelOf(const MapFrame& frame, MapPoint point) {
    const double eastNm = (point.longitude - frame.centre.longitude) * 60.0 * frame.cosLatitude;
    const double northNm = (point.latitude - frame.centre.latitude) * 60.0;
    // Pixels count down from the top, so north is subtracted.
    return MapPixel{frame.width / 2.0 + eastNm * frame.pixelsPerNm,
                    frame.height / 2.0 - northNm * frame.pixelsPerNm};
}
