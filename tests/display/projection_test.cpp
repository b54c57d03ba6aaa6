// The heading-up rotation and the perspective towards the horizon.
#include "display/projection.h"
#include "support/recording_scene.h"

namespace {

using Projection = RecordingScene;

TEST_F(Projection, TheAircraftsOwnPositionIsTheOrigin) {
    for (float track : {0.0f, 1.0f, 4.0f}) {
        AircraftState.track = track;
        ProjectHeadingUp(AircraftState.longitude, AircraftState.latitude);
        EXPECT_EQ(RotatedPoint.x, 0.0f);
        EXPECT_EQ(RotatedPoint.y, 0.0f);
        EXPECT_EQ(ProjectedPoint.x, 0.0f);
        EXPECT_EQ(ProjectedPoint.y, 0.0f);
    }
}

TEST_F(Projection, PointAheadRecedesTowardsTheHorizon) {
    PlaceAircraft(50.0f, 10.0f, 0.0f, 0.0f);
    ProjectHeadingUp(10.0f, 50.1f);
    EXPECT_NEAR(RotatedPoint.x, 0.0f, 1e-6);
    EXPECT_NEAR(RotatedPoint.y, 0.1f, 1e-5);
    EXPECT_NEAR(ProjectedPoint.y, 0.10688f * 0.1f / 0.20688f, 1e-5);

    // Flying away from it, the point lies more than 0.9 e behind: unprojected.
    AircraftState.track = 3.14159f;
    ProjectHeadingUp(10.0f, 50.1f);
    EXPECT_NEAR(RotatedPoint.y, -0.1f, 1e-5);
    EXPECT_EQ(ProjectedPoint.x, RotatedPoint.x);
    EXPECT_EQ(ProjectedPoint.y, RotatedPoint.y);
}

TEST_F(Projection, EastOffsetsShrinkWithTheCosineOfLatitude) {
    PlaceAircraft(60.0f, 10.0f, 0.0f, 0.0f);
    AircraftState.cosLatitude = 0.5f;
    ProjectHeadingUp(10.1f, 60.0f);
    EXPECT_NEAR(RotatedPoint.x, 0.05f, 1e-5);
    EXPECT_NEAR(RotatedPoint.y, 0.0f, 1e-6);
    EXPECT_NEAR(ProjectedPoint.x, 0.05f, 1e-5); // no compression at y = 0
    EXPECT_NEAR(ProjectedPoint.y, 0.0f, 1e-6);

    AircraftState.track = 1.570795f; // flying east: the point is straight ahead
    ProjectHeadingUp(10.1f, 60.0f);
    EXPECT_NEAR(RotatedPoint.x, 0.0f, 1e-5);
    EXPECT_NEAR(RotatedPoint.y, 0.05f, 1e-5);
}

TEST_F(Projection, DistanceComesFromTheEastProductsRoundedSeparately) {
    // Flying due east at 57.7 N 11.9 E, a point due east at 12.0 E lies
    // straight ahead at lon x c - lon(aircraft) x c: 0.0534358025 degree;
    // (lon - lon(aircraft)) x c would give 0.0534355119.
    PlaceAircraft(57.7f, 11.9f, 1.570795f, 0.0f);
    ASSERT_EQ(AircraftState.cosLatitude, 0.534353077f);
    ProjectHeadingUp(12.0f, 57.7f);
    EXPECT_EQ(RotatedPoint.x, 0.0f);
    EXPECT_EQ(RotatedPoint.y, 0.0534358025f);
}

TEST_F(Projection, ExactlyNineTenthsOfTheEyeDistanceBehindIsNotProjected) {
    const float e = static_cast<float>(8.0 * 0.01336);
    const float y = static_cast<float>(static_cast<double>(e) * -0.9);
    ProjectPerspective(0.25f, y);
    if (static_cast<double>(y) <= static_cast<double>(e) * -0.9) {
        EXPECT_EQ(ProjectedPoint.x, 0.25f);
        EXPECT_EQ(ProjectedPoint.y, y);
    }
    const float justAhead = std::nextafter(y, 1.0f);
    ProjectPerspective(0.25f, justAhead);
    EXPECT_GT(ProjectedPoint.x, 0.25f); // magnified: e + y is small
}

} // namespace
