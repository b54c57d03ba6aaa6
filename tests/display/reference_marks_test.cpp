// The reference cross and the speed dashes.
#include "display/projection.h"
#include "display/reference_marks.h"
#include "display/world_window.h"
#include "support/recording_scene.h"

namespace {

using ReferenceMarks = RecordingScene;

// Sets the aircraft state and the world window, draws the cross or the speed dashes, and checks
// the lines that the recording scene caught. Expected ends go through MapX and MapY, so the checks
// are made in pixels. The recording grows with each draw call and must be cleared between cases.
TEST_F(ReferenceMarks, CrossColourFollowsTheFixState) {
    struct Case {
        int fixState;
        COLORREF colour;
    };
    for (const Case& c : {Case{FixStateInitial, RGB(255, 255, 255)}, Case{FixStateLost, Red},
                          Case{FixStateValid, Green}}) {
        recording.Clear();
        AircraftState.fixState = c.fixState;
        DrawReferenceCross();
        ASSERT_EQ(recording.lines.size(), 2u);
        EXPECT_EQ(recording.lines[0].colour, c.colour);
        EXPECT_EQ(recording.lines[1].colour, c.colour);
    }
}

TEST_F(ReferenceMarks, CrossArmsAreFractionsOfTheWindow) {
    SetWorldWindow(-0.06665f, -0.06665f, 0.06665f, 0.06665f); // 0.1333 each way
    DrawReferenceCross();
    ASSERT_EQ(recording.lines.size(), 2u);
    EXPECT_EQ(recording.lines[0].x0, MapX(0.0f));
    // With a window of 0.1333 the upright arm runs from 2% ahead (0.002667) to 6% behind (0.008)
    // the aircraft, and the cross arm 4% (0.005333) to each side.
    EXPECT_EQ(recording.lines[0].y0, MapY(0.002667f));
    EXPECT_EQ(recording.lines[0].y1, MapY(-0.008f));
    EXPECT_EQ(recording.lines[1].x0, MapX(-0.005333f));
    EXPECT_EQ(recording.lines[1].x1, MapX(0.005333f));
    EXPECT_EQ(recording.lines[1].y0, MapY(0.0f));
}

TEST_F(ReferenceMarks, DashesShortenTowardsTheHorizon) {
    AircraftState.groundSpeed = 100.0f;
    DrawPitchMarks();
    ASSERT_EQ(recording.lines.size(), 3u);
    // Before the perspective the dashes span 1 to 2, 3 to 4 and 5 to 6 steps of 0.138889, which is
    // 100 / 720. Each step y then becomes 0.10688 * y / (0.10688 + y), so the first gives 0.06040,
    // and equal dashes shrink with distance.
    const float expected[3][2] = {{0.06040f, 0.07718f}, {0.08506f, 0.08964f}, {0.09262f, 0.09473f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(recording.lines[k].colour, Green);
        EXPECT_EQ(recording.lines[k].x0, 120);
        EXPECT_NEAR(recording.lines[k].y0, MapY(expected[k][0]), 1);
        EXPECT_NEAR(recording.lines[k].y1, MapY(expected[k][1]), 1);
    }
    // Checks the table against the projection itself: three steps are the near end of the second
    // dash.
    ProjectPerspective(0.0f, 3.0f * 0.138889f);
    EXPECT_NEAR(ProjectedPoint.y, 0.08506f, 1e-5);
}

TEST_F(ReferenceMarks, StandingStillGivesDashesOfZeroLength) {
    AircraftState.groundSpeed = 0.0f;
    DrawPitchMarks();
    for (const auto& line : recording.lines) {
        // Both ends of a dash are multiples of the ground speed, so at zero they fall on the same
        // row.
        EXPECT_EQ(line.y0, line.y1);
    }
}

} // namespace
