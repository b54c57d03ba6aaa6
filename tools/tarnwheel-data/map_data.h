// What the program will know of a program directory, read through the
// system's own loaders: the waypoints with their runways, the zones and the
// route files as Start and the Route button would load them. The map and
// the waypoint and zone exports draw on this, so they show nothing the
// program would not.
#pragma once

#include <string>
#include <vector>

// Places as the loaders hold them, in single precision, each given as the
// double of the shortest decimal that reads back as that float (46.7, not
// 46.70000076), so that what is written out reads as the file does.
struct MapPoint {
    double latitude;  // decimal degrees, north positive
    double longitude; // decimal degrees, east positive
};

double DecimalOf(float value);

enum class MapWaypointKind { Point, Airfield, Obstacle };

struct MapWaypoint {
    std::string name; // UTF-8
    MapPoint place;
    MapWaypointKind kind;
    char kindLetter;      // the letter of the line, or ' ' for a kind the loader does not know
    double elevationFeet; // airfields and obstacles; 0 otherwise
    bool hasRunway;       // airfields among the first 100 with runway ends
    MapPoint runwayEnd[2];
};

struct MapZone {
    std::string name; // UTF-8
    char classLetter; // A B C D E F G M N P R
    int floorFeet;
    int ceilingFeet;
    std::string texts; // the three further text fields, joined by spaces
    std::vector<MapPoint> vertices;
};

struct MapRoute {
    std::string file; // the file's name in the directory, e.g. B1.txt
    std::vector<std::string> names;
    std::vector<MapPoint> points; // empty when the program would not load it
    std::string refusal;          // why not: for the report
};

struct MapData {
    std::vector<MapWaypoint> waypoints;
    std::vector<MapZone> zones;
    std::vector<MapRoute> routes; // every B*.txt, sorted by name
    bool hasWaypointFile = false;
};

// The data of directory (a POSIX path). False, with the reason in *error,
// when the directory cannot be used.
bool LoadMapData(const std::string& directory, MapData* data, std::string* error);

// The route file of that name, or null.
const MapRoute* FindMapRoute(const MapData& data, const std::string& file);

// "1200-4500 ft", the limits as a zone label writes them.
std::string ZoneLimitsText(const MapZone& zone);
