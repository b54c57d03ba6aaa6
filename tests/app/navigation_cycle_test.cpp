// The navigation cycle on received text, several cycles at a time.
#include "app/cycle_fixture.h"
#include "flightlog/airborne.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"

#include <QImage>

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

TEST_F(NavigationCycle, AirborneWithoutGgaExtrapolatesAndDrawsOn) {
    // Steady flight north, 1/1024 degree per cycle.
    const char* sentences[] = {
        "$GPGGA,120000,4800.000,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
        "$GPGGA,120004,4800.0586,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
        "$GPGGA,120008,4800.1172,N,01100.000,E,1,08,0.9,500.0,M,46.9,M,,*47\r\n",
    };
    for (const char* sentence : sentences) {
        RunCycle(sentence);
    }
    const float speed = AircraftState.groundSpeed;
    const float step = AircraftState.latitude - AircraftState.previousLatitude;
    Airborne = true;
    RunCycle("garbage without a sentence\r\n");
    EXPECT_EQ(AircraftState.fixState, FixStateLost);
    EXPECT_NEAR(AircraftState.latitude - AircraftState.previousLatitude, step, 1e-5);
    EXPECT_NEAR(AircraftState.groundSpeed, speed, 0.05);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 0");
}

TEST_F(NavigationCycle, NoFixSentenceOnTheGroundKeepsThePosition) {
    RunCycle(GoodSentence);
    RunCycle("$GPGGA,123523,,,,,0,00,,,M,,M,,*66\r\n");
    EXPECT_FLOAT_EQ(AircraftState.latitude, 48.1173f);
    EXPECT_EQ(AircraftState.fixState, FixStateValid);
    EXPECT_EQ(AircraftState.groundSpeed, 0.0f); // previous equals current
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 0 0");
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
