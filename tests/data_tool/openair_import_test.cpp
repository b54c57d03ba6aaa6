// OpenAir airspace into zones.txt, read back through the system's loader.
#include "data_tool_fixture.h"

#include "navdb/zone_file.h"
#include "openair_reader.h"
#include "outline_simplify.h"
#include "zone_import.h"

#include <cmath>
#include <cwchar>
#include <sstream>

namespace {

TEST(OpenAirLimits, EveryKindOfLimit) {
    const struct {
        const char* text;
        double feet;
        bool aboveGround;
    } rows[] = {
        {"SFC", 0.0, false},
        {"GND", 0.0, false},
        {"4500ft MSL", 4500.0, false},
        {"4500 ft AMSL", 4500.0, false},
        {"4500", 4500.0, false},
        {"2500ft", 2500.0, false},
        {"FL65", 6500.0, false},
        {"FL 95", 9500.0, false},
        {"1500m", 1500.0 / 0.3048, false},
        {"900 m MSL", 900.0 / 0.3048, false},
        {"UNL", 99999.0, false},
        {"UNLIM", 99999.0, false},
        {"1000ft AGL", 1000.0, true},
        {"300 m AGL", 300.0 / 0.3048, true},
        {"1000 GND", 1000.0, true},
    };
    for (const auto& row : rows) {
        const AirspaceLimit limit = ParseOpenAirLimit(row.text);
        EXPECT_TRUE(limit.readable) << row.text;
        EXPECT_EQ(limit.feet, row.feet) << row.text;
        EXPECT_EQ(limit.aboveGround, row.aboveGround) << row.text;
    }
    for (const char* text : {"", "FL", "high", "1000 yards"}) {
        EXPECT_FALSE(ParseOpenAirLimit(text).readable) << text;
    }
}

TEST(OpenAirPositions, DegreesMinutesSecondsAndDecimalMinutes) {
    const struct {
        const char* text;
        double latitude;
        double longitude;
    } rows[] = {
        {"46:28:00 N 007:10:00 E", 46.0 + 28.0 / 60.0, 7.0 + 10.0 / 60.0},
        {"46:28:30N 007:10:15W", 46.0 + 28.0 / 60.0 + 30.0 / 3600.0,
         -(7.0 + 10.0 / 60.0 + 15.0 / 3600.0)},
        {"46:50.500 S 007:14.370 E", -(46.0 + 50.5 / 60.0), 7.0 + 14.37 / 60.0},
        {"46:28:05.5 N 007:10:00.3 E", 46.0 + 28.0 / 60.0 + 5.5 / 3600.0,
         7.0 + 10.0 / 60.0 + 0.3 / 3600.0},
        // Seconds written 60 carry into the next minute.
        {"46:27:60.0 N 007:09:60 E", 46.0 + 27.0 / 60.0 + 60.0 / 3600.0,
         7.0 + 9.0 / 60.0 + 60.0 / 3600.0},
    };
    for (const auto& row : rows) {
        GeoPoint point{};
        ASSERT_TRUE(ParseOpenAirPosition(row.text, &point)) << row.text;
        EXPECT_EQ(point.latitude, row.latitude) << row.text;
        EXPECT_EQ(point.longitude, row.longitude) << row.text;
    }
    const struct {
        const char* text;
        const char* why;
    } wrong[] = {
        {"46:28:00 E 007:10:00 N", "not understood"},
        {"46:68:00 N 007:10:00 E", "not understood"},
        {"46:28:60.5 N 007:10:00 E", "not understood"},
        {"91:00:00 N 007:10:00 E", "latitude beyond 90 degrees"},
        {"46:00:00 N 181:00:00 E", "longitude beyond 180 degrees"},
    };
    for (const auto& row : wrong) {
        GeoPoint point{};
        std::string why;
        EXPECT_FALSE(ParseOpenAirPosition(row.text, &point, &why)) << row.text;
        EXPECT_EQ(why, row.why) << row.text;
    }
}

TEST(OpenAirClasses, MapIntoTheZoneTable) {
    const struct {
        const char* word;
        char letter;
    } rows[] = {{"A", 'A'}, {"C", 'C'},   {"G", 'G'},   {"P", 'P'},    {"R", 'R'},
                {"Q", 'N'}, {"CTR", 'D'}, {"GP", '\0'}, {"TMZ", '\0'}, {"W", '\0'}};
    for (const auto& row : rows) {
        EXPECT_EQ(ZoneLetterOf(row.word), row.letter) << row.word;
    }
}

class OpenAirImport : public DataToolDirectory {
  protected:
    ToolReport Import(double groundFeet = 0.0) {
        ImportOptions options;
        options.input = FixturePath("alps-airspace.txt");
        options.directory = directory;
        options.groundFeet = groundFeet;
        ToolReport report = ImportOpenAir(options);
        ResetZoneTable();
        LoadZones();
        return report;
    }
    const ZoneRecord* Zone(const wchar_t* name) {
        for (int i = 0; i < ZoneTable.count; ++i) {
            if (std::wcscmp(ZoneTable.zone[i].name, name) == 0) {
                return &ZoneTable.zone[i];
            }
        }
        return nullptr;
    }
    std::string Changes(const ToolReport& report) {
        std::string all;
        for (const std::string& line : report.changes) {
            all += line + "\n";
        }
        return all;
    }
};

TEST_F(OpenAirImport, ClassesAndLimitsThroughTheLoader) {
    const ToolReport report = Import(1500.0);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 8);
    const struct {
        const wchar_t* name;
        const wchar_t* word;
        char letter;
        std::int32_t floor;
        std::int32_t ceiling;
    } rows[] = {
        {L"Saanen_CTR", L"CTR", 'D', 0, 4500},
        {L"Five_Mile_Circle", L"D", 'D', 0, 6500},
        {L"Sector_Clockwise", L"R", 'R', 2000, 9500},
        {L"Sector_Anticlockwis", L"Q", 'N', 2500, 6000},
        {L"Arc_Clockwise_DB", L"P", 'P', 0, 3000},
        {L"Arc_Anticlockwise_D", L"GP", 'M', 4921, 9843}, // 1500 m and 3000 m
        {L"Valley_Above_Ground", L"E", 'E', 2500, 99999}, // 1000 ft above 1500 ft ground
        {L"Sixty_Point_Polygon", L"C", 'C', 10000, 99999},
    };
    for (const auto& row : rows) {
        const ZoneRecord* zone = Zone(row.name);
        ASSERT_NE(zone, nullptr) << Utf8Of(row.name);
        EXPECT_STREQ(zone->text2, row.word) << Utf8Of(row.name);
        EXPECT_EQ(ZoneClassLetters[zone->zoneClass][0], row.letter) << Utf8Of(row.name);
        EXPECT_EQ(zone->floor, row.floor) << Utf8Of(row.name);
        EXPECT_EQ(zone->ceiling, row.ceiling) << Utf8Of(row.name);
    }
    // The long name goes on in the third field.
    EXPECT_STREQ(Zone(L"Sector_Anticlockwis")->text3, L"e");
    const std::string changes = Changes(report);
    EXPECT_NE(changes.find("\"Valley Above Ground\": floor 1000ft AGL taken as 2500 ft"),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("class \"GP\" written as M"), std::string::npos) << changes;
}

TEST_F(OpenAirImport, EveryLineFitsAndTheCircleKeepsItsRadius) {
    ASSERT_TRUE(Import().ok);
    std::istringstream lines(Read("zones.txt"));
    std::string line;
    int zoneLines = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(CharacterCount(line) + 1, 399) << line;
        zoneLines += line[0] != '#' ? 1 : 0;
    }
    EXPECT_EQ(zoneLines, 8);
    for (int i = 0; i < ZoneTable.count; ++i) {
        EXPECT_LE(ZoneTable.zone[i].vertexCount, 25);
        EXPECT_GE(ZoneTable.zone[i].vertexCount, 3);
    }

    const ZoneRecord* circle = Zone(L"Five_Mile_Circle");
    ASSERT_NE(circle, nullptr);
    EXPECT_GE(circle->vertexCount, 12);
    const GeoPoint centre{46.5, 7.25};
    for (int v = 0; v < circle->vertexCount; ++v) {
        const double nm =
            DistanceMetres(centre, GeoPoint{circle->latitude[v], circle->longitude[v]}) / 1852.0;
        EXPECT_NEAR(nm, 5.0, 0.25) << "vertex " << v;
    }
}

// Bearings from the centre of the vertices of a sector or arc zone, the
// centre itself left out.
std::vector<double> BearingsFrom(const ZoneRecord& zone, GeoPoint centre) {
    std::vector<double> bearings;
    for (int v = 0; v < zone.vertexCount; ++v) {
        const GeoPoint vertex{zone.latitude[v], zone.longitude[v]};
        if (DistanceMetres(centre, vertex) > 500.0) {
            double bearing = BearingDegrees(centre, vertex);
            bearings.push_back(bearing < 0.0 ? bearing + 360.0 : bearing);
        }
    }
    return bearings;
}

TEST_F(OpenAirImport, ArcsRunInTheirDirection) {
    ASSERT_TRUE(Import().ok);
    // Clockwise from 0 to 90 degrees is the quarter to the north-east;
    // anticlockwise from 0 to 90 the three quarters round the other way.
    const struct {
        const wchar_t* name;
        GeoPoint centre;
        bool clockwise;
    } rows[] = {
        {L"Sector_Clockwise", {46.0 + 40.0 / 60.0, 7.5}, true},
        {L"Sector_Anticlockwis", {46.0 + 40.0 / 60.0, 7.0 + 10.0 / 60.0}, false},
        {L"Arc_Clockwise_DB", {46.0 + 50.0 / 60.0, 7.5}, true},
        {L"Arc_Anticlockwise_D", {46.0 + 50.0 / 60.0, 7.0 + 10.0 / 60.0}, false},
    };
    for (const auto& row : rows) {
        const ZoneRecord* zone = Zone(row.name);
        ASSERT_NE(zone, nullptr) << Utf8Of(row.name);
        const std::vector<double> bearings = BearingsFrom(*zone, row.centre);
        ASSERT_GE(bearings.size(), 4u) << Utf8Of(row.name);
        int insideQuarter = 0;
        int beyond = 0;
        for (const double bearing : bearings) {
            const bool quarter = bearing < 90.5 || bearing > 359.5;
            insideQuarter += quarter ? 1 : 0;
            beyond += quarter ? 0 : 1;
        }
        if (row.clockwise) {
            EXPECT_EQ(beyond, 0) << Utf8Of(row.name);
        } else {
            // Only the two ends lie on the quarter's edges.
            EXPECT_LE(insideQuarter, 2) << Utf8Of(row.name);
            EXPECT_GE(beyond, 6) << Utf8Of(row.name);
        }
    }
}

TEST_F(OpenAirImport, TheSixtyPointPolygonIsSimplifiedAndItsDepartureListed) {
    const ToolReport report = Import();
    ASSERT_TRUE(report.ok);
    const ZoneRecord* polygon = Zone(L"Sixty_Point_Polygon");
    ASSERT_NE(polygon, nullptr);
    EXPECT_GE(polygon->vertexCount, 17);
    EXPECT_LE(polygon->vertexCount, 25);
    // Its five lobes cannot be drawn within a quarter mile by 25 vertices;
    // every other zone can.
    const std::string changes = Changes(report);
    EXPECT_NE(changes.find("\"Sixty Point Polygon\": its "), std::string::npos) << changes;
    EXPECT_EQ(changes.find("\"Five Mile Circle\": its "), std::string::npos) << changes;
    EXPECT_EQ(changes.find("\"Saanen CTR\": its "), std::string::npos) << changes;
}

TEST(OutlineSimplify, DepartureMeasuresTheDroppedBulge) {
    // A square of 0.1 degree with one vertex pushed out 0.01 degree of
    // latitude (about 0.6 NM) in the middle of its north side.
    const std::vector<GeoPoint> truth = {
        {46.0, 7.0}, {46.1, 7.0}, {46.11, 7.05}, {46.1, 7.1}, {46.0, 7.1}};
    const std::vector<int> order = EliminationOrder(truth);
    ASSERT_EQ(order.size(), truth.size());
    EXPECT_EQ(order[0], 2); // the bulge has the least area
    const std::vector<GeoPoint> square = KeepVertices(truth, order, 4);
    ASSERT_EQ(square.size(), 4u);
    const double departure = DepartureMetres(truth, square);
    EXPECT_NEAR(departure, DistanceMetres({46.1, 7.05}, {46.11, 7.05}), 5.0);
    EXPECT_EQ(DepartureMetres(truth, truth), 0.0);
}

TEST_F(OpenAirImport, KeepsTheTwoHundredZonesNearestTheCentre) {
    std::string text;
    for (int i = 0; i < 210; ++i) {
        char zone[200];
        std::snprintf(zone, sizeof zone,
                      "AC D\nAN Z%d\nAL SFC\nAH 3000ft\nV X=%02d:%02d:00 N 007:00:00 E\nDC 1\n", i,
                      46 + i / 60, i % 60);
        text += zone;
    }
    Write("many.txt", text);
    ImportOptions options;
    options.input = PathOf("many.txt");
    options.directory = directory;
    options.centre = GeoPoint{46.0, 7.0};
    const ToolReport report = ImportOpenAir(options);
    ASSERT_TRUE(report.ok) << report.error;
    ResetZoneTable();
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 200);
    EXPECT_STREQ(ZoneTable.zone[0].name, L"Z0");
    EXPECT_STREQ(ZoneTable.zone[199].name, L"Z199");
    EXPECT_NE(Changes(report).find("dropped 10 zones farthest from the centre"), std::string::npos);
}

} // namespace
