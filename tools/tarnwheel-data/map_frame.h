// Where the map puts the world: a plan view, north up, in which a nautical
// mile is as long east as north (east offsets shortened by the cosine of the
// centre's latitude, as the program does), fitted to what it shows.
#pragma once

#include "map_data.h"

struct MapFrame {
    MapPoint centre;
    double cosLatitude; // of the centre
    double pixelsPerNm; // both ways
    int width;          // pixels
    int height;
};

struct MapPixel {
    double x; // right
    double y; // down
};

// The frame that holds the points with a margin around them, its longer
// side longSide pixels (the other at least a quarter of it). No points: a
// frame of 10 NM around 0,0.
MapFrame FrameAround(const std::vector<MapPoint>& points, int longSide);

// Every point the map draws: waypoints, runway ends, zone vertices and the
// points of the routes that load.
std::vector<MapPoint> PointsOfMap(const MapData& data);

MapPixel PixelOf(const MapFrame& frame, MapPoint point);
