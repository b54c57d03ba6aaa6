// The trail: which recorded points the red line joins.
#include "display/track_trail.h"
#include "flightlog/raw_data.h"
#include "support/recording_scene.h"

namespace {

class Trail : public RecordingScene {
  protected:
    // Every point just ahead of the aircraft, except the one expected to
    // start the line (ahead to the right) and the one before it (to the left).
    void Fill(int count, int expectedFirst) {
        TrackTrail.count = count;
        for (int i = 0; i < count; ++i) {
            TrackTrail.latitude[i] = 57.71f;
            TrackTrail.longitude[i] = 11.9f;
        }
        if (expectedFirst >= 1 && expectedFirst < count) {
            TrackTrail.longitude[expectedFirst] = 11.92f;
            TrackTrail.longitude[expectedFirst - 1] = 11.88f;
        }
    }
};

TEST_F(Trail, JoinsTheMostRecentPointsInARedLine) {
    struct Case {
        int count;
        int first; // index where the line starts; segments = count - 1 - first
    };
    for (const Case& c : {Case{3, -1}, Case{4, 2}, Case{720, 2}, Case{721, 3}, Case{1000, 282},
                          Case{MaxTrailPoints, MaxTrailPoints - 718}}) {
        recording.Clear();
        Fill(c.count, c.first);
        DrawTrail();
        if (c.first < 0) {
            EXPECT_TRUE(recording.lines.empty());
            continue;
        }
        ASSERT_EQ(recording.lines.size(), static_cast<std::size_t>(c.count - 1 - c.first))
            << c.count;
        EXPECT_GT(recording.lines[0].x0, 125) << c.count; // starts at the right-hand point
        EXPECT_EQ(recording.lines[0].colour, Red);
    }
}

} // namespace
