// Fix decoding, dead reckoning and the position history across gaps.
#include "app/system_state.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "gps/motion.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class AircraftStateTest : public testing::Test {
  protected:
    void SetUp() override { ResetSystemState(); }
    void TearDown() override { ResetSystemState(); }

    static void SetFix(int latitudeDegrees, float latitudeMinutes, wchar_t latitudeHemisphere,
                       int longitudeDegrees, float longitudeMinutes, wchar_t longitudeHemisphere) {
        GgaFix.latitudeDegrees = latitudeDegrees;
        GgaFix.latitudeMinutes = latitudeMinutes;
        GgaFix.latitudeHemisphere = latitudeHemisphere;
        GgaFix.longitudeDegrees = longitudeDegrees;
        GgaFix.longitudeMinutes = longitudeMinutes;
        GgaFix.longitudeHemisphere = longitudeHemisphere;
        GgaFix.quality = 1;
    }

    // One cycle with a fix k/1024 degree north of 48 N, 11 E. The minutes are
    // chosen so that every position and step is exact in single precision.
    static void CycleWithFix(int k) {
        ShiftFixHistory();
        SetFix(48, static_cast<float>(k) * 0.05859375f, L'N', 11, 0.0f, L'E');
        DecodeFix();
        UpdateMotion();
    }
    static void CycleWithoutFix() {
        ShiftFixHistory();
        ExtrapolateFix();
        UpdateMotion();
    }
};

struct DecodeCase {
    wchar_t latitudeHemisphere;
    wchar_t longitudeHemisphere;
    float latitudeSign;
    float longitudeSign;
    float altitudeMetres = 545.4f;
    float altitudeFeet = 1787.82129f;
};

class FixDecoding : public AircraftStateTest, public testing::WithParamInterface<DecodeCase> {};

TEST_P(FixDecoding, GivesPositionCosineAndAltitude) {
    const DecodeCase& c = GetParam();
    SetFix(48, 7.038f, c.latitudeHemisphere, 11, 31.0f, c.longitudeHemisphere);
    GgaFix.altitudeMetres = c.altitudeMetres;
    DecodeFix();
    EXPECT_EQ(AircraftState.latitude, c.latitudeSign * 48.1172981f);
    EXPECT_EQ(AircraftState.longitude, c.longitudeSign * 11.5166664f);
    // With pi as 3.14159; the full value of pi gives 0.6676078.
    EXPECT_EQ(AircraftState.cosLatitude, 0.667608321f);
    // Metres x 3.278 (not 3.2808) in double: 545.4 m give 1787.82129 ft
    // either way, 0.9 m give 2.95019984 ft, 2.95020008 in single precision.
    EXPECT_EQ(AircraftState.altitudeFeet, c.altitudeFeet);
    EXPECT_EQ(AircraftState.fixState, FixStateValid);
}

// Only S and W turn the sign; a comma from an empty field or a lower-case
// letter (the parser upper-cases) leaves it positive.
INSTANTIATE_TEST_SUITE_P(Hemispheres, FixDecoding,
                         testing::Values(DecodeCase{L'N', L'E', 1.0f, 1.0f},
                                         DecodeCase{L'S', L'W', -1.0f, -1.0f},
                                         DecodeCase{L'S', L'E', -1.0f, 1.0f},
                                         DecodeCase{L',', L',', 1.0f, 1.0f},
                                         DecodeCase{L's', L'w', 1.0f, 1.0f},
                                         DecodeCase{L'N', L'E', 1.0f, 1.0f, 0.9f, 2.95019984f}));

// Degrees and minutes as the parser leaves them; the hemisphere plays no
// part. Minutes of 60 and more count as the degrees they make.
TEST_F(AircraftStateTest, OnlyPositionsOnTheEarthAreFixes) {
    struct Case {
        int latitudeDegrees;
        float latitudeMinutes;
        int longitudeDegrees;
        float longitudeMinutes;
        bool possible;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {90, 0.0f, 180, 0.0f, true},
        {89, 59.999f, 179, 59.999f, true},
        {90, 0.01f, 11, 31.0f, false},
        {91, 0.0f, 11, 31.0f, false},
        {48, 7.038f, 180, 0.01f, false},
        {48, 7.038f, 999, 0.0f, false},
        {89, 61.0f, 11, 31.0f, false},
        {48, 7.038f, 11, 1e30f, false},
        {48, infinity, 11, 31.0f, false},
        {-91, 0.0f, 11, 31.0f, false},
        {48, 7.038f, 11, -std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitudeDegrees << " " << c.latitudeMinutes << " "
                                        << c.longitudeDegrees << " " << c.longitudeMinutes);
        SetFix(c.latitudeDegrees, c.latitudeMinutes, L'S', c.longitudeDegrees, c.longitudeMinutes,
               L'W');
        EXPECT_EQ(FixPositionPossible(), c.possible);
    }
}

TEST_F(AircraftStateTest, FirstCycleMeasuresFromLatitudeZeroLongitudeZero) {
    ShiftFixHistory();
    EXPECT_EQ(AircraftState.previousLatitude, 0.0f);
    EXPECT_EQ(AircraftState.previousLongitude, 0.0f);
    EXPECT_EQ(AircraftState.beforePreviousLatitude, 57.81f);
    EXPECT_EQ(AircraftState.beforePreviousLongitude, 12.46f);

    SetFix(48, 7.038f, L'N', 11, 31.0f, L'E');
    DecodeFix();
    EXPECT_EQ(AircraftState.lastStepLatitude, -57.81f);
    EXPECT_EQ(AircraftState.lastStepLongitude, -12.46f);

    UpdateMotion();
    // About 2924 nautical miles from (0, 0) in one cycle.
    EXPECT_NEAR(AircraftState.groundSpeed, 2631296.0f, 2.0f);
}

TEST_F(AircraftStateTest, AirborneGapRepeatsTheStepAndTheFixRebuildsHistory) {
    for (int k = 0; k < 3; ++k) {
        CycleWithFix(k);
    }
    const float step = 1.0f / 1024.0f;
    EXPECT_FLOAT_EQ(AircraftState.groundSpeed, 52.734375f);
    const float cosLatitude = AircraftState.cosLatitude;
    const float altitude = AircraftState.altitudeFeet;

    for (int k = 3; k < 6; ++k) {
        CycleWithoutFix();
        EXPECT_EQ(AircraftState.latitude, 48.0f + static_cast<float>(k) * step);
        EXPECT_EQ(AircraftState.longitude, 11.0f);
        EXPECT_EQ(AircraftState.fixState, FixStateLost);
        EXPECT_FLOAT_EQ(AircraftState.groundSpeed, 52.734375f);
        EXPECT_FLOAT_EQ(AircraftState.track, 6.28318f);
    }
    EXPECT_EQ(AircraftState.cosLatitude, cosLatitude);
    EXPECT_EQ(AircraftState.altitudeFeet, altitude);

    // The fix returns 20 steps further on: the motion shows the last known
    // step, not the jump.
    CycleWithFix(26);
    const float latitude = 48.0f + 26.0f * step;
    EXPECT_EQ(AircraftState.latitude, latitude);
    EXPECT_EQ(AircraftState.previousLatitude, latitude - step);
    EXPECT_EQ(AircraftState.beforePreviousLatitude, latitude - 2.0f * step);
    EXPECT_EQ(AircraftState.previousLongitude, 11.0f);
    EXPECT_EQ(AircraftState.beforePreviousLongitude, 11.0f);
    EXPECT_EQ(AircraftState.lastStepLatitude, step);
    EXPECT_EQ(AircraftState.fixState, FixStateValid);
    EXPECT_FLOAT_EQ(AircraftState.groundSpeed, 52.734375f);
}

TEST_F(AircraftStateTest, GapOfNoFixSentencesOnTheGroundKeepsHistory) {
    CycleWithFix(0);
    CycleWithFix(1);
    // Two cycles with quality 0 on the ground: neither decoded nor
    // extrapolated, the state stays valid and the position stands.
    for (int i = 0; i < 2; ++i) {
        ShiftFixHistory();
        UpdateMotion();
        EXPECT_EQ(AircraftState.groundSpeed, 0.0f);
        EXPECT_EQ(AircraftState.fixState, FixStateValid);
    }

    // The motion after the gap is measured from where the aircraft stood.
    CycleWithFix(5);
    EXPECT_EQ(AircraftState.previousLatitude, 48.0f + 1.0f / 1024.0f);
    EXPECT_EQ(AircraftState.lastStepLatitude, 0.0f);
    EXPECT_FLOAT_EQ(AircraftState.groundSpeed, 4.0f * 52.734375f);
}

} // namespace
