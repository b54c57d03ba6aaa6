// Ground speed and track from the step of one cycle, and BearingOf.
#include "app/system_state.h"
#include "gps/aircraft_state.h"
#include "gps/motion.h"

#include <gtest/gtest.h>

namespace {

template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

struct MotionCase {
    const char* name;
    float previousLatitude;
    float previousLongitude;
    float latitude;
    float longitude;
    float cosLatitude;
    float groundSpeed;
    float track;
};

class Motion : public testing::TestWithParam<MotionCase> {
  protected:
    void SetUp() override { ResetSystemState(); }
    void TearDown() override { ResetSystemState(); }
};

// Exact: the squares and their sum in single precision, the root in double.
TEST_P(Motion, SpeedIsDistanceOverTheCycleAndTrackItsBearing) {
    const MotionCase& c = GetParam();
    AircraftState.previousLatitude = c.previousLatitude;
    AircraftState.previousLongitude = c.previousLongitude;
    AircraftState.latitude = c.latitude;
    AircraftState.longitude = c.longitude;
    AircraftState.cosLatitude = c.cosLatitude;
    UpdateMotion();
    EXPECT_EQ(AircraftState.groundSpeed, c.groundSpeed);
    EXPECT_EQ(AircraftState.track, c.track);
}

constexpr float Step = 1.0f / 1024.0f;

// 0.05859375 nautical miles (1/1024 degree) in 4 seconds is 52.734375 knots;
// south-west 1/1024 by 1/1024 is 0.0828641 nautical miles, 74.5777 knots.
// The step near Munich gives 22.2788525 knots; a root taken in single
// precision, or squares taken in double, give 22.2788544.

INSTANTIATE_TEST_SUITE_P(
    Steps, Motion,
    testing::Values(MotionCase{"Still", 48.0f, 11.0f, 48.0f, 11.0f, 0.7f, 0.0f, 0.15f},
                    MotionCase{"North", 48.0f, 11.0f, 48.0f + Step, 11.0f, 0.7f, 52.734375f,
                               6.28318f},
                    MotionCase{"EastAtHalfCosine", 48.0f, 11.0f, 48.0f, 11.0f + 2.0f * Step, 0.5f,
                               52.734375f, 1.570795f},
                    MotionCase{"SouthWest", 48.0f, 11.0f, 48.0f - Step, 11.0f - Step, 1.0f,
                               74.5776672f, 3.92698812f},
                    MotionCase{"NearMunich", 48.1173f, 11.5167f, 48.1173973f, 11.5172997f,
                               0.667608321f, 22.2788525f, 1.32801855f}),
    CaseName<MotionCase>);

struct BearingCase {
    float east;
    float north;
    float bearing;
};

class Bearing : public testing::TestWithParam<BearingCase> {};

TEST_P(Bearing, IsClockwiseFromNorth) {
    EXPECT_EQ(BearingOf(GetParam().east, GetParam().north), GetParam().bearing);
}

// Pi is 3.14159: due north is 6.28318 and due south 3.14159. A north offset
// below 1e-6 counts as none: due east, or due west (also for no offset).
// The quotient east / north is single precision: in double, (0.1, 0.3) would
// give 0.321750551 and (0.0007, 0.11) 0.0063635502.
INSTANTIATE_TEST_SUITE_P(
    Offsets, Bearing,
    testing::Values(BearingCase{1.0f, 1.0f, 0.7853982f}, BearingCase{1.0f, -1.0f, 2.3561919f},
                    BearingCase{-1.0f, -1.0f, 3.9269881f}, BearingCase{-1.0f, 1.0f, 5.4977818f},
                    BearingCase{0.0f, 1.0f, 6.28318f}, BearingCase{0.0f, -1.0f, 3.14159f},
                    BearingCase{1.0f, 0.0f, 1.570795f}, BearingCase{-1.0f, 0.0f, 4.712385f},
                    BearingCase{0.0f, 0.0f, 4.712385f}, BearingCase{3.0f, 5e-7f, 1.570795f},
                    BearingCase{3.0f, -5e-7f, 1.570795f}, BearingCase{-3.0f, 5e-7f, 4.712385f},
                    BearingCase{1e-4f, -5e-4f, 2.94419456f}, BearingCase{0.1f, 0.3f, 0.321750522f},
                    BearingCase{0.0007f, 0.11f, 0.00636355067f}));

} // namespace
