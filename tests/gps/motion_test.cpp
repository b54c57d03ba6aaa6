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
    float northStep;
    float longitudeStep;
    float cosLatitude;
    float groundSpeed;
    float track;
};

class Motion : public testing::TestWithParam<MotionCase> {
  protected:
    void SetUp() override { ResetSystemState(); }
    void TearDown() override { ResetSystemState(); }
};

TEST_P(Motion, SpeedIsDistanceOverTheCycleAndTrackItsBearing) {
    const MotionCase& c = GetParam();
    AircraftState.previousLatitude = 48.0f;
    AircraftState.previousLongitude = 11.0f;
    AircraftState.latitude = 48.0f + c.northStep;
    AircraftState.longitude = 11.0f + c.longitudeStep;
    AircraftState.cosLatitude = c.cosLatitude;
    UpdateMotion();
    EXPECT_FLOAT_EQ(AircraftState.groundSpeed, c.groundSpeed);
    EXPECT_FLOAT_EQ(AircraftState.track, c.track);
}

constexpr float Step = 1.0f / 1024.0f;

// 0.05859375 nautical miles (1/1024 degree) in 4 seconds is 52.734375 knots;
// south-west 1/1024 by 1/1024 is 0.0828641 nautical miles, 74.5777 knots.

INSTANTIATE_TEST_SUITE_P(
    Steps, Motion,
    testing::Values(MotionCase{"Still", 0.0f, 0.0f, 0.7f, 0.0f, 0.15f},
                    MotionCase{"North", Step, 0.0f, 0.7f, 52.734375f, 6.28318f},
                    MotionCase{"EastAtHalfCosine", 0.0f, 2.0f * Step, 0.5f, 52.734375f, 1.570795f},
                    MotionCase{"SouthWest", -Step, -Step, 1.0f, 74.5777f, 3.926988f}),
    CaseName<MotionCase>);

struct BearingCase {
    float east;
    float north;
    float bearing;
};

class Bearing : public testing::TestWithParam<BearingCase> {};

TEST_P(Bearing, IsClockwiseFromNorth) {
    EXPECT_FLOAT_EQ(BearingOf(GetParam().east, GetParam().north), GetParam().bearing);
}

// Pi is 3.14159: due north is 6.28318 and due south 3.14159. A north offset
// below 1e-6 counts as none: due east, or due west (also for no offset).
INSTANTIATE_TEST_SUITE_P(
    Offsets, Bearing,
    testing::Values(BearingCase{1.0f, 1.0f, 0.7853982f}, BearingCase{1.0f, -1.0f, 2.3561919f},
                    BearingCase{-1.0f, -1.0f, 3.9269881f}, BearingCase{-1.0f, 1.0f, 5.4977818f},
                    BearingCase{0.0f, 1.0f, 6.28318f}, BearingCase{0.0f, -1.0f, 3.14159f},
                    BearingCase{1.0f, 0.0f, 1.570795f}, BearingCase{-1.0f, 0.0f, 4.712385f},
                    BearingCase{0.0f, 0.0f, 4.712385f}, BearingCase{3.0f, 5e-7f, 1.570795f},
                    BearingCase{3.0f, -5e-7f, 1.570795f}, BearingCase{-3.0f, 5e-7f, 4.712385f}));

} // namespace
