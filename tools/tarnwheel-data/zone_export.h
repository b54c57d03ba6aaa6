// The zones of a program directory for map programs: KML (a placemark per
// zone, styled in its class colour) or GeoJSON (a feature per zone), each
// with the name, class, limits in feet and the further text fields. A zone
// of three or more vertices is a polygon, closed; one of two a line, one of
// one a point, as the program has no more of it.
#pragma once

#include "map_data.h"

#include <string>

// True for a name ending in .kml or .geojson (any case), which picks the format.
bool IsZoneExportName(const std::string& path);
bool IsKmlName(const std::string& path);

std::string KmlOfZones(const MapData& data);
std::string GeoJsonOfZones(const MapData& data);
