// The simulated flight: its profile, and what the system makes of it, from
// the parser's ground speed and track to the logbook and the sequenced legs
// of a whole flight through the main dialog.
#include "flight_model.h"
#include "fly.h"
#include "route_points.h"
#include "sentences.h"

#include "app/main_dialog.h"
#include "flightlog/airborne.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "gps/motion.h"
#include "navdb/route_file.h"
#include "sample_directory.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flights in these tests start from this instant. Fly works out the expected time of day again
// as 9 * 3600 + 5 * 60, so a change here has to be made there too.
constexpr std::time_t NineOFive = 19675 * 86400 + 9 * 3600 + 5 * 60; // 09:05:00 UTC

// The fields not set here stay value-initialised, so a test that needs an airfield with an
// elevation fills those in afterwards.
RoutePoint Point(const char* name, double latitude, double longitude) {
    RoutePoint point{};
    point.name = name;
    point.latitude = latitude;
    point.longitude = longitude;
    return point;
}

// Widens byte by byte, which is right for plain ASCII such as NMEA sentences and the sample file
// names, but not for multi-byte text.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// What the receiver sends in the 4 seconds from second `first` on, as one
// cycle reads it; silent seconds send nothing. sentFrom: the first second
// that sent, -1 for none.
std::string CycleText(const std::vector<FlightSample>& plan, std::size_t first,
                      const FlySettings& settings, int* sentFrom) {
    std::string text;
    *sentFrom = -1;
    // The window is cut at the end of the plan: with 10 samples, first = 8 gives the bursts of
    // seconds 8 and 9 alone.
    for (std::size_t s = first; s < first + 4 && s < plan.size(); ++s) {
        const int second = static_cast<int>(s);
        // The index of a sample is also its age in seconds, so sample s is stamped startUtc + s.
        // If seconds 8 and 9 are silent and 10 sends, a window from 8 reports sentFrom = 10.
        const std::string burst = ReceiverBurst(plan[s], settings.startUtc + second, second,
                                                InOutage(settings, second), settings);
        text += burst;
        if (!burst.empty() && *sentFrom < 0) {
            *sentFrom = second;
        }
    }
    return text;
}

class SimulatedFlight : public SampleDirectory {
  protected:
    std::vector<RoutePoint> SampleRoute(const std::string& file) {
        std::vector<RoutePoint> route;
        std::string error;
        // EXPECT and not ASSERT, because gtest's fatal macros cannot be used in a function that
        // returns a value. After a failed load the caller still gets a route, so callers check its
        // size before they rely on it.
        EXPECT_TRUE(LoadRoutePoints(backend.ProgramDir(), file, &route, &error)) << error;
        return route;
    }
};

TEST_F(SimulatedFlight, SystemMeasuresTheCommandedSpeedAndTrack) {
    // A leg due east, flown at 100 knots through the air.
    const std::vector<RoutePoint> route = {Point("WEST", 37.0, -122.0),
                                           Point("EAST", 37.0, -121.0)};
    struct Case {
        double windFrom, windKnots, groundSpeed;
    };
    // Expected speeds follow from the wind triangle on a track of 90 degrees: 100 - 20 = 80
    // against the wind, 100 + 20 = 120 with it. Across it, holding the track leaves sqrt(100 * 100
    // - 20 * 20) = sqrt(9600), about 98 knots.
    const Case cases[] = {
        {0.0, 0.0, 100.0},
        {90.0, 20.0, 80.0},             // head wind
        {270.0, 20.0, 120.0},           // tail wind
        {0.0, 20.0, std::sqrt(9600.0)}, // cross wind, the drift corrected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wind " << c.windFrom << "/" << c.windKnots);
        FlightOptions options;
        options.windFromDegrees = c.windFrom;
        options.windKnots = c.windKnots;
        const std::vector<FlightSample> plan = PlanFlight(route, options);
        ResetSystemState();
        int measured = 0;
        // The cycle's view: one GGA sentence every 4 seconds.
        for (std::size_t s = 0; s + 4 < plan.size(); s += 4) {
            // The history moves along before the new sentence is parsed, so that the previous fix
            // is kept for comparison. Decoding needs the parsed sentence, and the motion needs the
            // decoded position, so these calls cannot change places.
            ShiftFixHistory();
            const ReceiverFix fix = FixAt(plan[s], NineOFive + static_cast<int>(s), -32.0, 0);
            ASSERT_TRUE(ParseGga(Wide(FormatBurst(fix)).c_str()));
            DecodeFix();
            UpdateMotion();
            // Steady flight at cruise speed on the leg, over the last cycle.
            if (plan[s].phase == FlightPhase::Cruise && plan[s - 4].phase == FlightPhase::Cruise &&
                plan[s - 4].groundSpeedKnots == plan[s].groundSpeedKnots &&
                std::fabs(plan[s].trackDegrees - 90.0) < 0.01) {
                // The condition above looks at plan[s] before plan[s - 4]. At s = 0 the unsigned
                // index would wrap, but the flight starts standing still, so the first test
                // already fails and the second is not evaluated.
                EXPECT_NEAR(AircraftState.groundSpeed, c.groundSpeed, 1.0);
                // The track is in radians: due east is 90 degrees, or pi / 2. The tolerance of
                // 0.01 is a little over half a degree.
                EXPECT_NEAR(AircraftState.track, 3.14159 / 2, 0.01);
                // 2500 ft is 762 m, and 762 * 3.278 gives about 2497.8. That is more than the
                // tolerance away from 2500, so the factor here has to agree with the one the
                // system uses.
                EXPECT_NEAR(AircraftState.altitudeFeet, 2500.0 * 0.3048 * 3.278, 1.0);
                ++measured;
            }
        }
        // Without this count the test would pass even if no cycle met the condition. More than 50
        // cycles means over 200 seconds of steady cruise were compared.
        EXPECT_GT(measured, 50);
    }
}

TEST_F(SimulatedFlight, FliesEveryPhaseInOrderAndOverEveryPoint) {
    const std::vector<RoutePoint> sample = SampleRoute("B1.txt");
    ASSERT_EQ(sample.size(), 4u);
    const std::vector<RoutePoint> withoutRunways = {
        Point("ONE", 37.0, -122.0), Point("TWO", 37.3, -121.8), Point("THREE", 37.2, -121.4)};
    // Mountain airfields above the cruise altitude asked for: the flight
    // cruises 1000 ft above the higher one instead of never leaving the
    // climb-out.
    std::vector<RoutePoint> mountains = {Point("HIGH", 46.9, 7.5), Point("PASS", 46.8, 7.7),
                                         Point("LOWER", 46.7, 7.9)};
    // The higher field lies at 3307 ft, so 1000 ft above it is 4307 ft. That exceeds the 3500 ft
    // asked for below and becomes the expected highest altitude.
    mountains.front().airfield = true;
    mountains.front().elevationFeet = 3307.0;
    mountains.back().airfield = true;
    mountains.back().elevationFeet = 2700.0;
    struct Case {
        // A reference, so the route vectors have to outlive the cases; they are locals declared
        // before them.
        const std::vector<RoutePoint>& route;
        std::vector<FlightPhase> phases;
        double highest;
    };
    using P = FlightPhase;
    const Case cases[] = {
        {sample,
         {P::Still, P::Taxi, P::TakeOff, P::Climb, P::Cruise, P::Descent, P::Landing, P::Taxi,
          P::Stop},
         3500.0},
        // No runway: the take-off run starts a little short of the field, the
        // landing rolls out to a stop.
        {withoutRunways,
         {P::Still, P::Taxi, P::TakeOff, P::Climb, P::Cruise, P::Descent, P::Landing, P::Stop},
         3500.0},
        {mountains,
         {P::Still, P::Taxi, P::TakeOff, P::Climb, P::Cruise, P::Descent, P::Landing, P::Stop},
         4307.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.front().name);
        FlightOptions options;
        options.cruiseAltitudeFeet = 3500.0;
        const std::vector<FlightSample> plan = PlanFlight(c.route, options);
        ASSERT_FALSE(plan.empty());
        std::vector<FlightPhase> phases;
        std::vector<int> nextPoints;
        double highest = 0.0;
        for (std::size_t s = 0; s < plan.size(); ++s) {
            // A phase is noted when it changes, not once a second. A phase that came back out of
            // turn would therefore show up as an extra entry and fail the comparison.
            if (phases.empty() || phases.back() != plan[s].phase) {
                phases.push_back(plan[s].phase);
            }
            if (nextPoints.empty() || nextPoints.back() != plan[s].nextPoint) {
                nextPoints.push_back(plan[s].nextPoint);
            }
            highest = std::max(highest, plan[s].altitudeFeet);
            if (s > 0) {
                // Samples are one second apart, so a climb of 700 ft a minute allows about 11.67
                // ft between neighbours; 1e-9 absorbs rounding. Descents are not limited here.
                EXPECT_LE(plan[s].altitudeFeet - plan[s - 1].altitudeFeet, 700.0 / 60.0 + 1e-9);
            }
        }
        EXPECT_EQ(phases, c.phases);
        std::vector<int> allPoints;
        // Point 0 is the departure and is not flown towards, so four points give 1, 2, 3.
        for (int k = 1; k < static_cast<int>(c.route.size()); ++k) {
            allPoints.push_back(k);
        }
        EXPECT_EQ(nextPoints, allPoints);
        EXPECT_DOUBLE_EQ(highest, c.highest);
        EXPECT_LT(plan.size(), 3600u) << "a flight of an hour at most";
        const RoutePoint& from = c.route.front();
        const RoutePoint& to = c.route.back();
        EXPECT_DOUBLE_EQ(plan.front().latitude, from.latitude);
        EXPECT_DOUBLE_EQ(plan.front().longitude, from.longitude);
        // The start must match exactly, but the end may lie 0.005 degrees off, about 550 m in
        // latitude, since the aircraft comes to rest after a landing roll.
        EXPECT_NEAR(plan.back().latitude, to.latitude, 0.005);
        EXPECT_NEAR(plan.back().longitude, to.longitude, 0.005);
        EXPECT_DOUBLE_EQ(plan.back().altitudeFeet, to.elevationFeet);
        EXPECT_EQ(plan.front().groundSpeedKnots, 0.0);
        EXPECT_EQ(plan.back().groundSpeedKnots, 0.0);
    }
}

// The sample's routes flown into the real cycle, one read of 4 seconds of
// receiver output per cycle, the route restored from status.txt at Start as
// the demo sets it up.
class FlightThroughTheSystem : public SimulatedFlight {
  protected:
    // Appends to nextPoints and logbookLines, so a test that flies more than once clears both
    // first. A failed ASSERT in here leaves this method but not the test that called it.
    void Fly(const std::string& routeFile, OutageKind outageKind, int outageSeconds) {
        const std::vector<RoutePoint> route = SampleRoute(routeFile);
        ASSERT_GE(route.size(), 3u);
        FlightOptions options;
        options.cruiseAltitudeFeet = 3500.0;
        const std::vector<FlightSample> plan = PlanFlight(route, options);
        FlySettings settings{};
        settings.startUtc = NineOFive;
        settings.geoidSeparation = -32.0;
        settings.outageSeconds = outageSeconds;
        settings.outageStart = DefaultOutageStart(plan, outageSeconds);
        settings.outageKind = outageKind;

        ResetSystemState();
        backend.SetDialogProc(MainDialogProc);
        CyclePeriod = NavigationCyclePeriod;
        backend.Send(WM_INITDIALOG);
        const std::wstring routePath = PathOf(Wide(routeFile));
        // Written before Start, which restores the route from it. The stored next point is 0, yet
        // the tests expect the first recorded value to be 1, so the first cycle with data must
        // already have moved it on.
        backend.WriteProgramFile("status.txt", "Route\n" +
                                                   std::string(routePath.begin(), routePath.end()) +
                                                   "\nNext wpt\n0\n");
        backend.Send(WM_COMMAND, ControlStart);
        ASSERT_TRUE(ActiveRoute.active);
        backend.DeliverPosted(); // the first cycle, posted by Start: nothing received yet

        for (std::size_t first = 0; first < plan.size(); first += 4) {
            int sentFrom = -1;
            // Queued before the tick, because the cycle that the tick runs reads it. A window that
            // is wholly silent queues an empty text.
            backend.QueueSerialChunk(CycleText(plan, first, settings, &sentFrom));
            ASSERT_TRUE(backend.TickTimer(1));
            backend.DeliverPosted();
            if (nextPoints.empty() || nextPoints.back() != ActiveRoute.nextPoint) {
                nextPoints.push_back(ActiveRoute.nextPoint);
            }
            // Every text that arrived began with its GGA sentence.
            if (sentFrom >= 0) {
                // The time of day counts seconds from midnight: a window from second 8 that sends
                // at once must give 32700 + 8 = 32708. Wholly silent windows are skipped, as they
                // bring no new time to compare.
                EXPECT_EQ(GgaFix.timeOfDay, 9 * 3600 + 5 * 60 + sentFrom) << "second " << first;
            }
        }
        EXPECT_FALSE(Airborne);
        backend.Send(WM_COMMAND, IDOK);
        std::istringstream logbook(backend.ReadProgramFile("logbook.txt"));
        std::string line;
        while (std::getline(logbook, line)) {
            logbookLines.push_back(line);
        }
    }

    std::vector<int> nextPoints;
    std::vector<std::string> logbookLines;
};

TEST_F(FlightThroughTheSystem, SampleRoutesTakeOffSequenceEveryLegAndLand) {
    for (const char* file : {"B1.txt", "B2.txt"}) {
        SCOPED_TRACE(file);
        nextPoints.clear();
        logbookLines.clear();
        Fly(file, OutageKind::NoFix, 0);
        EXPECT_EQ(nextPoints, (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(logbookLines.size(), 2u);
        // Finding the text at position 0 makes this a prefix test. The 9 fits a flight that starts
        // at 09:05, and the landing line needs it to be down before 10:00.
        EXPECT_EQ(logbookLines[0].rfind("Start 9 ", 0), 0u) << logbookLines[0];
        EXPECT_EQ(logbookLines[1].rfind("Landing 9 ", 0), 0u) << logbookLines[1];
        // Emptied so that the next route's count of two lines does not include these.
        backend.WriteProgramFile("logbook.txt", "");
    }
}

TEST_F(FlightThroughTheSystem, OutageInCruiseIsBridgedByDeadReckoning) {
    for (const OutageKind kind : {OutageKind::NoFix, OutageKind::Silence}) {
        SCOPED_TRACE(kind == OutageKind::NoFix ? "no fix" : "silence");
        nextPoints.clear();
        logbookLines.clear();
        // An outage of 60 seconds covers 14 or 15 whole cycles of 4 seconds, depending on where it
        // begins. The legs must still follow in order, and the logbook must hold one start and one
        // landing, so the gap may not pass for a landing.
        Fly("B1.txt", kind, 60);
        EXPECT_EQ(nextPoints, (std::vector<int>{1, 2, 3}));
        ASSERT_EQ(logbookLines.size(), 2u);
        EXPECT_EQ(logbookLines[0].rfind("Start ", 0), 0u);
        EXPECT_EQ(logbookLines[1].rfind("Landing ", 0), 0u);
        backend.WriteProgramFile("logbook.txt", "");
    }
}

} // namespace
