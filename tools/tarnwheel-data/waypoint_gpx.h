// GPX of a program directory's waypoints (one wpt each, the elevation of
// airfields and obstacles in metres) and of its routes that load (one rte
// each, named for its file), for any map program.
#pragma once

#include "map_data.h"

#include <string>

std::string GpxOfWaypoints(const MapData& data);
