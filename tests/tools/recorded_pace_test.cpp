// A raw-data.txt at the pace it was flown: the cycles between two records
// made again at the recording's own times, at positions interpolated between
// the records' fixes; and the speed the program then shows.
#include "app/main_dialog.h"
#include "app/navigation_cycle.h"
#include "gps/aircraft_state.h"
#include "recorded_pace.h"
#include "sample_directory.h"
#include "sentences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A GGA sentence of hhmmss, the latitude and longitude fields and the
// altitude, as the receiver writes it.
std::string Gga(const char* time, const char* latitude, const char* longitude,
                const char* altitude) {
    return FinishSentence(std::string("GPGGA,") + time + "," + latitude + ",N," + longitude +
                          ",W,1,08,0.9," + altitude + ",M,-32.0,M,,");
}

// A record: its GGA first, then the rest of the cycle's text.
std::string Record(const char* time, const char* latitude, const char* longitude,
                   const char* altitude) {
    return Gga(time, latitude, longitude, altitude) + "$GPRMC," + time + ",A,*00\r\n";
}

struct PaceCase {
    const char* name;
    std::vector<std::string> records;
    std::vector<std::string> reads;
    int interpolated;
    int gapsLeft;
};

class RecordedPaceOf : public testing::TestWithParam<PaceCase> {};

TEST_P(RecordedPaceOf, Records) {
    const PacedReads paced = RecordedPace(GetParam().records);
    EXPECT_EQ(paced.reads, GetParam().reads);
    EXPECT_EQ(paced.records, static_cast<int>(GetParam().records.size()));
    EXPECT_EQ(paced.interpolated, GetParam().interpolated);
    EXPECT_EQ(paced.gapsLeft, GetParam().gapsLeft);
}

const std::string A = Record("090000.00", "3727.0000", "12207.0000", "30.0");
const std::string B = Record("090012.00", "3727.1200", "12206.8800", "42.0");
const std::string C = Record("090024.00", "3727.2400", "12206.7600", "54.0");

INSTANTIATE_TEST_SUITE_P(Recordings, RecordedPaceOf,
                         testing::Values(
                             // 12 seconds apart: two cycles between, at 4 and 8 seconds, a third
                             // and two thirds of the way (latitude, longitude and altitude).
                             PaceCase{"TwelveSecondsApart",
                                      {A, B, C},
                                      {A, Gga("090004.00", "3727.0400", "12206.9600", "34.0"),
                                       Gga("090008.00", "3727.0800", "12206.9200", "38.0"), B,
                                       Gga("090016.00", "3727.1600", "12206.8400", "46.0"),
                                       Gga("090020.00", "3727.2000", "12206.8000", "50.0"), C},
                                      4,
                                      0},
                             // A slow cycle between two records: 16 seconds, three cycles made.
                             PaceCase{"SixteenSeconds",
                                      {A, Record("090016", "3727.1600", "12206.8400", "30.0")},
                                      {A, Gga("090004.00", "3727.0400", "12206.9600", "30.0"),
                                       Gga("090008.00", "3727.0800", "12206.9200", "30.0"),
                                       Gga("090012.00", "3727.1200", "12206.8800", "30.0"),
                                       Record("090016", "3727.1600", "12206.8400", "30.0")},
                                      3,
                                      0},
                             PaceCase{"AcrossMidnight",
                                      {Record("235956.00", "3727.0000", "12207.0000", "30.0"),
                                       Record("000008.00", "3727.1200", "12207.0000", "30.0")},
                                      {Record("235956.00", "3727.0000", "12207.0000", "30.0"),
                                       Gga("000000.00", "3727.0400", "12207.0000", "30.0"),
                                       Gga("000004.00", "3727.0800", "12207.0000", "30.0"),
                                       Record("000008.00", "3727.1200", "12207.0000", "30.0")},
                                      2,
                                      0},
                             // The aircraft slow or on the ground for minutes: no straight line is
                             // made up; a record without a fix bounds no gap either.
                             PaceCase{"LongGapLeft",
                                      {A, Record("090500.00", "3730.0000", "12200.0000", "30.0")},
                                      {A, Record("090500.00", "3730.0000", "12200.0000", "30.0")},
                                      0,
                                      1},
                             PaceCase{"RecordWithoutAFix",
                                      {A, "$GPGGA,090012.00,,,,,0,00,99.99,,,,,,*48\r\n", C},
                                      {A, "$GPGGA,090012.00,,,,,0,00,99.99,,,,,,*48\r\n", C},
                                      0,
                                      2}),
                         [](const testing::TestParamInfo<PaceCase>& param) {
                             return std::string(param.param.name);
                         });

// The program flown on records of 120 knots due north, 12 seconds apart:
// at the recorded pace every cycle shows the speed flown.
class RecordedSpeed : public SampleDirectory {};

TEST_F(RecordedSpeed, IsTheSpeedFlown) {
    // 120 knots for 12 seconds: 0.4 nautical miles, 0.4 minutes of latitude.
    std::vector<std::string> records;
    char time[16];
    char latitude[16];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(time, sizeof time, "09%02d%02d.00", i * 12 / 60, i * 12 % 60);
        std::snprintf(latitude, sizeof latitude, "37%07.4f", 27.0 + 0.4 * i);
        records.push_back(Record(time, latitude, "12207.0000", "900.0"));
    }
    const PacedReads paced = RecordedPace(records);
    ASSERT_EQ(paced.reads.size(), 22u);

    backend.SetDialogProc(MainDialogProc);
    CyclePeriod = NavigationCyclePeriod;
    backend.Send(WM_INITDIALOG);
    backend.Send(WM_COMMAND, ControlStart);
    backend.QueueSerialChunk(paced.reads[0]);
    backend.DeliverPosted();
    for (std::size_t i = 1; i < paced.reads.size(); ++i) {
        SCOPED_TRACE(i);
        backend.QueueSerialChunk(paced.reads[i]);
        ASSERT_TRUE(backend.TickTimer(CycleTimer));
        backend.DeliverPosted();
        // A step of 0.1333 minutes of latitude in the fixed 4 seconds, as
        // the sentences' four decimals of the minute give it.
        EXPECT_NEAR(AircraftState.groundSpeed, 120.0, 0.2);
    }
    backend.Send(WM_COMMAND, IDOK);
}

} // namespace
