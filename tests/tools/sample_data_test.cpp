// The sample program directory, read by the system's own loaders as Start
// reads it.
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "sample_directory.h"

#include <cwchar>
#include <string>

namespace {

// Runs the port, waypoint, zone and route loaders on the sample files that the base fixture writes
// into the program directory, then checks the global tables they fill. Routes refer to waypoints
// by index, so the route test loads the waypoints first. The expected counts, names and limits
// describe the contents of data/sample, so an edit to those files has to be matched here.
class SampleData : public SampleDirectory {
  protected:
    // LoadRoute gets its path through ActiveRoute.fileName, and the + 1 copies the terminating
    // null with it. nextPoint returns to 0 so that a second load in one test does not start from
    // the first one's progress.
    bool LoadRouteFile(const std::wstring& name) {
        const std::wstring path = PathOf(name);
        std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
        ActiveRoute.nextPoint = 0;
        return LoadRoute(backend.Dialog());
    }

    // Gives the first exact match, case included. Check for -1 before using the result as an
    // index.
    int WaypointIndex(const wchar_t* name) const {
        for (int i = 0; i < WaypointTable.count; ++i) {
            if (std::wcscmp(WaypointTable.name[i], name) == 0) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(SampleData, PortFileSelectsPortSixAt4800Baud) {
    ASSERT_TRUE(ReadPortFile(backend.Dialog()));
    EXPECT_TRUE(backend.Boxes().empty()); // port 6 passes silently
    EXPECT_EQ(SerialLink.portIndex, 6);
    EXPECT_EQ(SerialLink.settings.BaudRate, 4800u);
    EXPECT_EQ(SerialLink.settings.Parity, 0);
    EXPECT_EQ(SerialLink.settings.ByteSize, 8);
    // A code, not a count: 0 is the Win32 ONESTOPBIT.
    EXPECT_EQ(SerialLink.settings.StopBits, 0);
}

TEST_F(SampleData, WaypointsHoldAirfieldsWithRunwaysPointsAndObstacles) {
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 32);
    int airfields = 0;
    int runways = 0;
    int obstacles = 0;
    for (int i = 0; i < WaypointTable.count; ++i) {
        SCOPED_TRACE(i);
        // Every point lies in the Bay Area.
        EXPECT_GT(WaypointTable.latitude[i], 37.0f);
        EXPECT_LT(WaypointTable.latitude[i], 38.1f);
        EXPECT_GT(WaypointTable.longitude[i], -122.8f);
        EXPECT_LT(WaypointTable.longitude[i], -121.5f);
        airfields += WaypointTable.kind[i] == WaypointKindAirfield ? 1 : 0;
        obstacles += WaypointTable.kind[i] == WaypointKindObstacle ? 1 : 0;
        if (WaypointTable.kind[i] == WaypointKindObstacle) {
            EXPECT_GT(WaypointTable.elevation[i], 1000.0f);
        }
        // The index is tested first, so the runway fields are read only below MaxRunways. A
        // latitude of 0 there counts as no runway.
        if (i < MaxRunways && WaypointTable.runwayLat1[i] != 0.0f) {
            ++runways;
            // Both ends within a mile of the field.
            EXPECT_NEAR(WaypointTable.runwayLat1[i], WaypointTable.latitude[i], 0.015f);
            // Latitude is compared at one end and longitude at the other. 0.015 degrees is 0.9
            // nautical miles of latitude, and about 0.7 of longitude at 37.5 north.
            EXPECT_NEAR(WaypointTable.runwayLon2[i], WaypointTable.longitude[i], 0.015f);
        }
    }
    EXPECT_EQ(airfields, 11);
    EXPECT_EQ(runways, 6);
    EXPECT_EQ(obstacles, 7);
    const int livermore = WaypointIndex(L"KLVK");
    ASSERT_GE(livermore, 0);
    EXPECT_EQ(WaypointTable.elevation[livermore], 400.0f);
}

TEST_F(SampleData, ZonesOfSeveralClassesAndBands) {
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 7);
    bool classSeen[ZoneClassCount] = {};
    for (int z = 0; z < ZoneTable.count; ++z) {
        const ZoneRecord& zone = ZoneTable.zone[z];
        SCOPED_TRACE(z);
        EXPECT_EQ(zone.vertexCount, 12);
        EXPECT_LT(zone.floor, zone.ceiling);
        classSeen[zone.zoneClass] = true;
    }
    EXPECT_TRUE(classSeen[1]); // B
    EXPECT_TRUE(classSeen[2]); // C
    EXPECT_TRUE(classSeen[3]); // D
    EXPECT_STREQ(ZoneTable.zone[3].name, L"SJC-C-SHELF");
    EXPECT_EQ(ZoneTable.zone[3].floor, 1500);
    EXPECT_EQ(ZoneTable.zone[3].ceiling, 4000);
}

TEST_F(SampleData, RouteFilesLoadAsRoutesAndTheNoRouteFileSwitchesOff) {
    ASSERT_TRUE(LoadWaypoints());
    struct Case {
        const wchar_t* file;
        const wchar_t* first;
        const wchar_t* last;
    };
    for (const Case& c : {Case{L"B1.txt", L"KPAO", L"KLVK"}, Case{L"B2.txt", L"KHWD", L"KHAF"}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadRouteFile(c.file));
        EXPECT_TRUE(ActiveRoute.active);
        EXPECT_GE(ActiveRoute.count, 3);
        EXPECT_STREQ(WaypointTable.name[ActiveRoute.waypoint[0]], c.first);
        EXPECT_STREQ(WaypointTable.name[ActiveRoute.waypoint[ActiveRoute.count - 1]], c.last);
        // With at least 3 points this measures at least one leg; entries 0 and 1 are not checked.
        for (int k = 2; k < ActiveRoute.count; ++k) {
            EXPECT_GT(ActiveRoute.legLength[k], 2.0f);
            EXPECT_LT(ActiveRoute.legLength[k], 20.0f);
        }
    }
    // B2 left the route active, so the false below shows that loading B0 switched it off.
    EXPECT_FALSE(LoadRouteFile(L"B0.txt"));
    EXPECT_FALSE(ActiveRoute.active);
    EXPECT_TRUE(backend.Boxes().empty());
}

} // namespace
