// A whole flight through the main dialog: taxi, take-off, three legs flown
// and sequenced, landing, and the files the program leaves behind.
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/system_state.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "navdb/route_file.h"
#include "platform/win_ui.h"
#include "support/nmea_sentence.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

struct Place {
    double latitude;
    double longitude;
};

// The route's points; the legs run north, north-east and north.
const Place Route[] = {{57.70, 11.90}, {57.75, 11.90}, {57.80, 11.95}, {57.85, 11.95}};
constexpr double Cosine = 0.5336; // cos(57.75 degrees), for the flat steps below

// The place at a distance (nautical miles) along the route, and beyond its
// end straight on.
Place AlongRoute(double miles) {
    for (int leg = 1; leg < 4; ++leg) {
        const double north = Route[leg].latitude - Route[leg - 1].latitude;
        const double east = (Route[leg].longitude - Route[leg - 1].longitude) * Cosine;
        const double length = std::sqrt(north * north + east * east) * 60.0;
        if (miles <= length || leg == 3) {
            const double f = miles / length;
            return {Route[leg - 1].latitude + f * north,
                    Route[leg - 1].longitude + f * east / Cosine};
        }
        miles -= length;
    }
    return Route[3];
}

class FlightScenario : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        backend.SetDialogProc(MainDialogProc);
        CyclePeriod = NavigationCyclePeriod;
        backend.Send(WM_INITDIALOG);
        backend.WriteProgramFile("port.txt", "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
        backend.WriteProgramFile("waypoints.txt", "FIELD1 57.70 11.90 A 150\n"
                                                  "PASS 57.75 11.90 E\n"
                                                  "MAST 57.80 11.95 O 900\n"
                                                  "FIELD2 57.85 11.95 A 200\n");
        backend.WriteProgramFile("zones.txt", "CTR1 CTR A B D 0 2000 57.72 11.80 57.72 12.00 "
                                              "57.78 12.00 57.78 11.80\n");
        backend.WriteProgramFile("B1.txt", "FIELD1\nPASS\nMAST\nFIELD2\n");
    }
    void TearDown() override { ResetSystemState(); }

    // One cycle in which the receiver reports this place.
    void Fly(const Place& place) {
        backend.QueueSerialChunk(GgaSentence(clock, place.latitude, place.longitude));
        clock += 4;
        ASSERT_TRUE(backend.TickTimer(1));
        backend.DeliverPosted();
    }

    TestBackend backend;
    int clock = 9 * 3600 + 5 * 60; // 09:05:00
};

TEST_F(FlightScenario, TaxiTakeOffThreeLegsAndLanding) {
    backend.Send(WM_COMMAND, ControlStart);
    backend.ScriptOpenFile(backend.PlatformProgramDir() + L"B1.txt");
    backend.Send(WM_COMMAND, ControlRoute);
    ASSERT_TRUE(ActiveRoute.active);
    backend.DeliverPosted(); // the first cycle, posted by Start: nothing received yet

    double miles = 0.0;
    for (int cycle = 0; cycle < 4; ++cycle) { // taxi at 9 knots
        Fly(AlongRoute(miles));
        miles += 9.0 / 900.0;
    }
    EXPECT_FALSE(Airborne);
    std::vector<int> nextPoints;
    while (miles < 9.6) { // 100 knots along the route and a little beyond
        miles += 100.0 / 900.0;
        Fly(AlongRoute(miles));
        if (nextPoints.empty() || nextPoints.back() != ActiveRoute.nextPoint) {
            nextPoints.push_back(ActiveRoute.nextPoint);
        }
    }
    EXPECT_TRUE(Airborne);
    EXPECT_EQ(nextPoints, (std::vector<int>{1, 2, 3}));
    for (int cycle = 0; cycle < 4; ++cycle) { // roll out at 5 knots
        miles += 5.0 / 900.0;
        Fly(AlongRoute(miles));
    }
    EXPECT_FALSE(Airborne);
    backend.Send(WM_COMMAND, IDOK);
    EXPECT_EQ(backend.EndCode(), 1);

    // Take-off in the third fast cycle after the taxi, landing in the third
    // slow one.
    std::istringstream logbook(backend.ReadProgramFile("logbook.txt"));
    std::string start, landing, end;
    std::getline(logbook, start);
    std::getline(logbook, landing);
    EXPECT_EQ(start, "Start 9 5");
    EXPECT_EQ(landing.rfind("Landing 9 ", 0), 0u) << landing;
    EXPECT_FALSE(std::getline(logbook, end));

    // Every third fast cycle in the air: its text and a line feed.
    const std::string raw = backend.ReadProgramFile("raw-data.txt");
    std::size_t records = 0;
    for (std::size_t at = raw.find("$GPGGA"); at != std::string::npos;
         at = raw.find("$GPGGA", at + 1)) {
        ++records;
    }
    EXPECT_GE(records, 25u);
    EXPECT_EQ(static_cast<int>(records), TrackTrail.count);
    EXPECT_NE(raw.find("\r\n"), std::string::npos);

    const std::wstring path = backend.PlatformProgramDir() + L"B1.txt";
    EXPECT_EQ(backend.ReadProgramFile("status.txt"),
              "Route\n" + std::string(path.begin(), path.end()) + "\nNext wpt\n3\n");
}

} // namespace
