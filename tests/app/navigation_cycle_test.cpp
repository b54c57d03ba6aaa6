// The navigation cycle on received text, several cycles at a time.
#include "app/cycle_fixture.h"
#include "app/start_command.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"

#include <QImage>

#include <cstdio>

namespace {

using NavigationCycle = CycleFixture;

TEST_F(NavigationCycle, SentenceGivesPositionLabelsAndBackground) {
    RunCycle(GoodSentence);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_EQ(backend.ControlText(ControlLongitudeLabel), L"LO 11 31");
    EXPECT_EQ(AircraftState.fixState, FixStateValid);
    EXPECT_FLOAT_EQ(AircraftState.latitude, 48.1173f);

    for (int x : {0, 120, 239}) {
        EXPECT_EQ(backend.Pixel(x, 0), SkyColour);
        EXPECT_EQ(backend.Pixel(x, 26), SkyColour);
        EXPECT_EQ(backend.Pixel(x, 27), GroundColour);
        EXPECT_EQ(backend.Pixel(x, 150), GroundColour);
        EXPECT_EQ(backend.Pixel(x, 265), GroundColour);
    }
    EXPECT_EQ(backend.Pixel(120, 266), WhiteColour); // below the view: not painted
}

TEST_F(NavigationCycle, ViewIsClearedWhiteBeforeTheBands) {
    // A sky band that stops short of the view shows the white underneath.
    SkyRect = RECT{0, 0, 200, HorizonRow};
    RunCycle(GoodSentence);
    EXPECT_EQ(backend.Pixel(220, 10), WhiteColour);
    EXPECT_EQ(backend.Pixel(100, 10), SkyColour);
}

TEST_F(NavigationCycle, EmptyReadChangesOnlyTheCaption) {
    RunCycle(GoodSentence);
    const QImage frame = backend.Surface().Image().copy();
    const AircraftStateRecord state = AircraftState;
    const std::wstring panel = backend.ControlText(ControlGgaPanel);

    RunCycle("");
    EXPECT_EQ(backend.Caption(), L"Data in Port missing!");
    EXPECT_EQ(backend.Surface().Image(), frame);
    EXPECT_EQ(backend.ControlText(ControlGgaPanel), panel);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_EQ(AircraftState.previousLatitude, state.previousLatitude);
    EXPECT_EQ(AircraftState.groundSpeed, state.groundSpeed);

    RunCycle(GoodSentence); // the caption is not restored
    EXPECT_EQ(backend.Caption(), L"Data in Port missing!");
}

TEST_F(NavigationCycle, OneByteGivesEmptyTextAndNoGpsSignal) {
    RunCycle("$");
    EXPECT_EQ(CycleText[0], L'\0');
    EXPECT_EQ(backend.ControlText(ControlGgaPanel), L"");
    EXPECT_TRUE(HasBlackIn(100, 100, 240, 112)); // "No GPS signal"
    EXPECT_TRUE(HasBlackIn(50, 50, 240, 62));    // the parser's "Wrong number"
    EXPECT_EQ(AircraftState.fixState, FixStateLost);
}

TEST_F(NavigationCycle, LastByteIsDroppedAndShortReadsStandAlone) {
    const std::string full(1024, 'A');
    RunCycle(full);
    EXPECT_EQ(std::wcslen(CycleText), 1023u);
    RunCycle("BCD\n");
    EXPECT_EQ(std::wstring(CycleText), L"BCD");
    EXPECT_EQ(backend.ControlText(ControlGgaPanel), L"BCD");
}

TEST_F(NavigationCycle, OnTheGroundTextWithoutGgaEndsTheCycleEarly) {
    RunCycle(GoodSentence);
    const float speed = AircraftState.groundSpeed;
    RunCycle("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_FLOAT_EQ(AircraftState.latitude, 48.1173f);
    EXPECT_EQ(AircraftState.groundSpeed, speed); // motion not updated
    EXPECT_TRUE(HasBlackIn(100, 100, 240, 112));
}

// Steady flight north from 48 N 11 E, 1/1024 degree per cycle: minutes of
// k x 0.05859375, so that every position and step is exact.
const char* const FlightNorth[] = {
    "$GPGGA,120000,4800.000,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
    "$GPGGA,120004,4800.05859375,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
    "$GPGGA,120008,4800.1171875,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
};

class NavigationCycleWithoutFix : public CycleFixture,
                                  public testing::WithParamInterface<const char*> {};

TEST_P(NavigationCycleWithoutFix, InTheAirExtrapolatesDrawsOnAndRecordsRawData) {
    const std::string text = GetParam();
    UseProgramDirectory();
    for (const char* sentence : FlightNorth) {
        RunCycle(sentence);
    }
    const float speed = AircraftState.groundSpeed;
    Airborne = true;
    RawDataCountdown = 0; // this cycle makes a raw data record
    RunCycle(text);
    EXPECT_EQ(AircraftState.fixState, FixStateLost);
    const float extrapolated = 48.0f + 3.0f / 1024.0f;
    EXPECT_EQ(AircraftState.latitude, extrapolated);
    EXPECT_EQ(AircraftState.longitude, 11.0f);
    EXPECT_EQ(AircraftState.groundSpeed, speed);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), text[0] == '$' ? L"LA 0 0" : L"LA 48 0");
    // The record holds the text received (less its last byte) and the
    // extrapolated position.
    EXPECT_EQ(backend.ReadProgramFile("raw-data.txt"), text.substr(0, text.size() - 1) + "\n");
    ASSERT_EQ(TrackTrail.count, 1);
    EXPECT_EQ(TrackTrail.latitude[0], extrapolated);
    EXPECT_EQ(TrackTrail.longitude[0], 11.0f);
}

// A text without a sentence, and a readable sentence without a fix.
INSTANTIATE_TEST_SUITE_P(Texts, NavigationCycleWithoutFix,
                         testing::Values("garbage without a sentence\r\n",
                                         "$GPGGA,120012,,,,,0,00,,,M,,M,,*66\r\n"));

TEST_F(NavigationCycle, RejectedTextOnTheGroundNeitherCountsTowardsTakeOffNorResets) {
    UseProgramDirectory();
    RunCycle(FlightNorth[0]);
    RunCycle(FlightNorth[0]); // standing: the count starts afresh
    RunCycle(FlightNorth[1]); // 52.7 knots
    RunCycle(FlightNorth[2]);
    ASSERT_EQ(TransitionCountdown, 0);
    RunCycle("$GPRMC,120012,A,4800.176,N,01100.000,E,052.7,000.0,230394,003.1,W*6A\r\n");
    EXPECT_FALSE(Airborne);
    EXPECT_EQ(TransitionCountdown, 0);
    RunCycle("$GPGGA,120016,4800.234375,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n");
    EXPECT_TRUE(Airborne);
    EXPECT_EQ(backend.ReadProgramFile("logbook.txt"), "Start 12 0\n");
}

TEST_F(NavigationCycle, SpeedDashesOnlyInTheAir) {
    SetViewFromScale();
    RecordFrames();
    const auto greenLines = [this] {
        int count = 0;
        for (const auto& line : recording.lines) {
            count += line.colour == RGB(0, 128, 0) ? 1 : 0;
        }
        return count;
    };
    RunCycle(FlightNorth[0]);
    recording.Clear();
    RunCycle(FlightNorth[1]);   // 52.7 knots, still on the ground
    EXPECT_EQ(greenLines(), 2); // the reference cross only
    Airborne = true;
    recording.Clear();
    RunCycle(FlightNorth[2]);
    EXPECT_EQ(greenLines(), 5); // and the three dashes
}

// The route is drawn before the leg is sequenced: a label shows the distance
// of the cycle before, and after an advance the distance to the point just
// passed. Choosing a NO-ROUTE file ends guidance from the next cycle on.
TEST_F(NavigationCycle, RouteLabelsLagACycleAndNoRouteFileEndsGuidance) {
    UseProgramDirectory();
    backend.WriteProgramFile("waypoints.txt",
                             "ALPHA 48.0 11.0 E\nBRAVO 48.05 11.0 E\nCHARLIE 48.1 11.0 E\n");
    backend.WriteProgramFile("B1.txt", "ALPHA\nBRAVO\nCHARLIE\n");
    backend.WriteProgramFile("B0.txt", "NO-ROUTE\n");
    ASSERT_TRUE(LoadWaypoints());
    std::wcscpy(ActiveRoute.fileName, (backend.PlatformProgramDir() + L"B1.txt").c_str());
    ASSERT_TRUE(LoadRoute(backend.Dialog()));
    SetViewFromScale(); // the world window of scale 8, so that the labels are on the screen
    RecordFrames();

    // The label beside the route point, and the readout at (0, 240).
    const auto shown = [this](const wchar_t* name, bool readout) {
        for (const auto& text : recording.texts) {
            if ((text.x == 0 && text.y == 240) == readout &&
                text.text.rfind(std::wstring(name) + L" D", 0) == 0) {
                return text.text;
            }
        }
        std::wstring none = L"none of";
        for (const auto& text : recording.texts) {
            none += L" [" + text.text + L"]";
        }
        return none;
    };
    struct Case {
        const char* sentence;
        const wchar_t* next;
        const wchar_t* label;
        const wchar_t* readout;
    };
    const Case cycles[] = {
        {"$GPGGA,120000,4800.600,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n", L"BRAVO",
         L"BRAVO D   0.0", L"BRAVO D  2.4"},
        {"$GPGGA,120004,4803.600,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n", L"BRAVO",
         L"BRAVO D   2.4", L"BRAVO D  0.6"}, // past BRAVO: the leg advances
        {"$GPGGA,120008,4804.200,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n", L"CHARLIE",
         L"CHARLIE D   0.6", L"CHARLIE D  1.8"},
    };
    for (const Case& c : cycles) {
        recording.Clear();
        RunCycle(c.sentence);
        EXPECT_EQ(shown(c.next, false), c.label) << c.sentence;
        EXPECT_EQ(shown(c.next, true), c.readout) << c.sentence;
    }

    backend.ScriptOpenFile(backend.PlatformProgramDir() + L"B0.txt");
    OnRouteCommand(backend.Dialog());
    recording.Clear();
    RunCycle(cycles[2].sentence);
    bool noRoute = false;
    for (const auto& text : recording.texts) {
        noRoute = noRoute || (text.text == L"No route" && text.x == 0 && text.y == 240);
        EXPECT_EQ(text.text.rfind(L"CHARLIE D", 0), std::wstring::npos);
    }
    EXPECT_TRUE(noRoute);
}

TEST_F(NavigationCycle, NoFixSentenceOnTheGroundKeepsThePosition) {
    RunCycle(GoodSentence);
    RunCycle("$GPGGA,123523,,,,,0,00,,,M,,M,,*66\r\n");
    EXPECT_FLOAT_EQ(AircraftState.latitude, 48.1173f);
    EXPECT_EQ(AircraftState.fixState, FixStateValid);
    EXPECT_EQ(AircraftState.groundSpeed, 0.0f); // previous equals current
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 0 0");
}

// Checksum-valid sentences whose position is off the Earth count as no fix:
// on the ground the position and speed stay, so no false take-off; in the
// air the last step goes on.
TEST_F(NavigationCycle, PositionOffTheEarthIsNoFix) {
    UseProgramDirectory();
    const char* impossible[] = {
        "$GPGGA,123523,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n",
        "$GPGGA,123523,4807.038,N,99900.000,E,1,08,0.9,545.4,M,46.9,M,,*45\r\n",
    };
    RunCycle(GoodSentence);
    for (const char* sentence : impossible) {
        for (int k = 0; k < 4; ++k) {
            RunCycle(sentence);
        }
        EXPECT_FLOAT_EQ(AircraftState.latitude, 48.1173f);
        EXPECT_EQ(AircraftState.groundSpeed, 0.0f);
        EXPECT_FALSE(Airborne);
    }
    EXPECT_FALSE(backend.ProgramFileExists("logbook.txt"));

    // The poles and the date line themselves are places.
    RunCycle("$GPGGA,123527,9000.000,S,18000.000,W,1,08,0.9,545.4,M,46.9,M,,*43\r\n");
    EXPECT_EQ(AircraftState.latitude, -90.0f);
    EXPECT_EQ(AircraftState.longitude, -180.0f);
}

TEST_F(NavigationCycle, PositionOffTheEarthInTheAirGoesOnWithTheLastStep) {
    RunCycle(FlightNorth[0]);
    RunCycle(FlightNorth[1]);
    Airborne = true;
    const float step = AircraftState.latitude - AircraftState.previousLatitude;
    const float before = AircraftState.latitude;
    RunCycle("$GPGGA,123523,9100.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*46\r\n");
    EXPECT_EQ(AircraftState.fixState, FixStateLost);
    EXPECT_EQ(AircraftState.latitude, 2.0f * before - (before - step));
}

TEST_F(NavigationCycle, TimerOfAnotherIdentifierDoesNothing) {
    backend.QueueSerialChunk(GoodSentence);
    backend.Send(WM_TIMER, 2);
    EXPECT_EQ(backend.SerialReadCount(), 0);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"");
}

TEST_F(NavigationCycle, HostileBytesPassThroughTheCycle) {
    std::string bytes;
    for (int i = 0; i < 1024; ++i) {
        bytes += static_cast<char>(i % 7 == 0 ? ',' : 0x80 + i % 128);
    }
    RunCycle(bytes);
    RunCycle(std::string("$GPGGA,") + std::string(1000, ','));
    RunCycle(std::string(1023, ',') + "*");
    RunCycle(std::string("$GPGGA,1\0,2", 11));
    // A corrupted latitude gives an absurd position; the labels saturate.
    RunCycle("$GPGGA,123519,48e38.038,N,011e37,E,1,08,0.9,1e39,M,46.9,M,,*47\r\n");
    Airborne = true;
    RunCycle("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    RunCycle("no fix\r\n");
    SUCCEED();
}

} // namespace
