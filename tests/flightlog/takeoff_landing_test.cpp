// Take-off and landing from the ground speed, the logbook and the raw data
// rhythm.
#include "app/navigation_cycle.h"
#include "flightlog/flightlog_fixture.h"

#include <filesystem>

namespace {

using TakeoffLanding = FlightlogFixture;

TEST_F(TakeoffLanding, TransitionsComeInTheThirdQualifyingCycleInARow) {
    struct Case {
        bool airborne;
        std::initializer_list<float> speeds;
        int transition;
    };
    // In the second case 29 breaks the row after one fast cycle, so the count starts over and
    // cycles 3, 4 and 5 make the take-off. A transition of 0 means that Airborne never changed.
    const Case cases[] = {
        {false, {31, 31, 31}, 3},     {false, {31, 29, 31, 31, 31}, 5},
        {false, {30, 30, 30, 30}, 0}, // exactly 30 never counts
        {true, {19, 19, 19}, 3},      {true, {19, 25, 19, 19, 19}, 5},
        {true, {20, 20, 20, 20}, 0}, // exactly 20 counts as fast
    };
    for (const Case& c : cases) {
        // Each case starts from a reset state, so no countdown left by the one before shifts its
        // cycle.
        ResetSystemState();
        Airborne = c.airborne;
        EXPECT_EQ(TransitionCycle(c.speeds), c.transition);
        // The countdown is back at 2 after a transition, and still there when no cycle qualified.
        EXPECT_EQ(TransitionCountdown, 2);
    }
}

TEST_F(TakeoffLanding, LogbookLinesCarryTheReceiversHoursAndMinutes) {
    // 9:05:41 is logged as "9 5": the seconds are dropped and the minutes get no leading zero.
    GgaFix.timeOfDay = 9 * 3600 + 5 * 60 + 41;
    TransitionCycle({31, 31, 31});
    GgaFix.timeOfDay = 10 * 3600 + 30 * 60 + 12;
    TransitionCycle({19, 19, 19});
    EXPECT_EQ(backend.ReadProgramFile("logbook.txt"), "Start 9 5\nLanding 10 30\n");
}

TEST_F(TakeoffLanding, RawDataEveryThirdFastCycleCarriedOverSlowCycles) {
    TransitionCycle({31, 31, 31});
    ASSERT_TRUE(Airborne);
    // The take-off's own three cycles don't count towards the rhythm, so the trail grows at cycles
    // 3 and 6.
    for (int cycle = 1; cycle <= 6; ++cycle) {
        Cycle(100);
        EXPECT_EQ(TrackTrail.count, cycle / 3) << cycle;
    }
    Cycle(100);
    Cycle(19); // slow cycles neither record nor reset the rhythm
    Cycle(100);
    EXPECT_EQ(TrackTrail.count, 2);
    Cycle(100); // the ninth fast cycle
    EXPECT_EQ(TrackTrail.count, 3);
    Cycle(100);
    // The tenth fast cycle came just before. Neither the landing nor the new take-off moves the
    // rhythm, so the next two at 100 knots are the eleventh and twelfth.
    TransitionCycle({19, 19, 19}); // nor does a landing
    TransitionCycle({31, 31, 31});
    Cycle(100);
    EXPECT_EQ(TrackTrail.count, 3);
    Cycle(100); // the twelfth fast cycle
    EXPECT_EQ(TrackTrail.count, 4);
}

TEST_F(TakeoffLanding, TimeOfDayHelpers) {
    struct Case {
        int seconds;
        TimeOfDayRecord time;
    };
    // 45319 is 12 * 3600 + 35 * 60 + 19. Hours do not wrap at midnight: 90000 gives 25.
    for (const Case& c : {Case{0, {0, 0, 0}}, Case{86399, {23, 59, 59}}, Case{45319, {12, 35, 19}},
                          Case{90000, {25, 0, 0}}}) {
        TimeOfDayRecord time{};
        SplitSeconds(c.seconds, time);
        EXPECT_EQ(time.hours, c.time.hours);
        EXPECT_EQ(time.minutes, c.time.minutes);
        EXPECT_EQ(time.seconds, c.time.seconds);
    }
    FormatHoursMinutes(45319);
    EXPECT_EQ(std::wstring(LabelText), L" 12 35");
    FormatHoursMinutes(90000);
    EXPECT_EQ(std::wstring(LabelText), L" 25 0");
}

TEST_F(TakeoffLanding, UnwritableLogbookDropsTheEntryAndNothingElseChanges) {
    // A directory in the logbook's place makes the write fail, yet the take-off must still come in
    // the third cycle.
    std::filesystem::create_directory(backend.ProgramDir() + "logbook.txt");
    EXPECT_EQ(TransitionCycle({31, 31, 31}), 3);
    EXPECT_TRUE(Airborne);
    EXPECT_EQ(TransitionCountdown, 2);
}

} // namespace
