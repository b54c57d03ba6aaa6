// A count with its noun agreeing: "1 waypoint", "2 waypoints", "0 zones".
#pragma once

#include <cstddef>
#include <string>

// The plural adds "s" unless given ("entry", "entries").
std::string Counted(std::size_t count, const std::string& noun);
std::string Counted(std::size_t count, const std::string& noun, const std::string& plural);
