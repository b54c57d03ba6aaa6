// Raw data records: the position into the trail, the text into raw-data.txt.
#include "flightlog/flightlog_fixture.h"

#include <filesystem>

namespace {

using RawData = FlightlogFixture;

// Each record is the text as given plus one newline: the CR LF inside the first text and its
// cut-off end reach the file unchanged. The longitude is set once, so the second record changes
// only the latitude.
TEST_F(RawData, RecordsAppendThePositionAndTheText) {
    AircraftState.latitude = 57.7f;
    AircraftState.longitude = 11.9f;
    AppendRawData(L"$GPGGA,first\r\n$GPRMC,cut of");
    EXPECT_EQ(TrackTrail.count, 1);
    EXPECT_EQ(TrackTrail.latitude[0], 57.7f);
    EXPECT_EQ(TrackTrail.longitude[0], 11.9f);
    AircraftState.latitude = 57.8f;
    AppendRawData(L"second");
    EXPECT_EQ(TrackTrail.count, 2);
    EXPECT_EQ(TrackTrail.latitude[1], 57.8f);
    EXPECT_EQ(backend.ReadProgramFile("raw-data.txt"), "$GPGGA,first\r\n$GPRMC,cut of\nsecond\n");
}

TEST_F(RawData, FullTrailDropsItsOldestPoints) {
    // One record more than the trail holds, with latitudes 0 to MaxTrailPoints: latitude 0 drops
    // out, so index 0 holds 1.
    for (int i = 0; i < MaxTrailPoints + 1; ++i) {
        AircraftState.latitude = static_cast<float>(i);
        AppendRawData(L"x");
    }
    EXPECT_EQ(TrackTrail.count, MaxTrailPoints);
    EXPECT_EQ(TrackTrail.latitude[0], 1.0f);
    EXPECT_EQ(TrackTrail.latitude[MaxTrailPoints - 1], static_cast<float>(MaxTrailPoints));
}

TEST_F(RawData, UnwritableFileDropsTheTextButKeepsThePosition) {
    // A directory with the file's name makes opening it for writing fail.
    std::filesystem::create_directory(backend.ProgramDir() + "raw-data.txt");
    AppendRawData(L"lost");
    EXPECT_EQ(TrackTrail.count, 1);
}

} // namespace
