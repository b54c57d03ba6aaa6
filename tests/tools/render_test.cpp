// tarnwheel-gps render: how a recording is cut into the cycle's reads, and
// the program run on a log, its frames matching what the program draws for
// the same reads, the pilot's directory left as it was.
#include "cycle_reads.h"

#include "app/main_dialog.h"
#include "app/navigation_cycle.h"
#include "render_program.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadsOf(const std::string& recording, RecordingKind kind,
                                 std::size_t maxRead = 1024) {
    std::FILE* file = fmemopen(const_cast<char*>(recording.data()), recording.size(), "rb");
    std::vector<std::string> reads = CycleReads(file, kind, maxRead);
    std::fclose(file);
    return reads;
}

constexpr int Nine = 9 * 3600;

struct ReadsCase {
    const char* name;
    std::string recording;
    RecordingKind kind;
    std::vector<std::string> reads;
};

class CycleReadsOf : public testing::TestWithParam<ReadsCase> {};

TEST_P(CycleReadsOf, Recording) {
    EXPECT_EQ(ReadsOf(GetParam().recording, GetParam().kind), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, CycleReadsOf,
    testing::Values(
        // Four seconds of receiver time a read.
        ReadsCase{"FourSecondsARead",
                  Bursts({Nine, Nine + 1, Nine + 2, Nine + 3, Nine + 4, Nine + 5, Nine + 6,
                          Nine + 7, Nine + 8, Nine + 9}),
                  RecordingKind::ReceiverLog,
                  {Bursts({Nine, Nine + 1, Nine + 2, Nine + 3}),
                   Bursts({Nine + 4, Nine + 5, Nine + 6, Nine + 7}), Bursts({Nine + 8, Nine + 9})}},
        // A silent receiver: the cycles of its silence read nothing.
        ReadsCase{"SilenceReadsNothing",
                  Bursts({Nine, Nine + 1, Nine + 13, Nine + 14}),
                  RecordingKind::ReceiverLog,
                  {Bursts({Nine, Nine + 1}), "", "", Bursts({Nine + 13, Nine + 14})}},
        ReadsCase{"AcrossMidnight",
                  Bursts({86398, 86399, 0, 1, 2}),
                  RecordingKind::ReceiverLog,
                  {Bursts({86398, 86399, 0, 1}), Bursts({2})}},
        // The program's recording: a record a read, however long it spans
        // (a read can catch a fifth second), with no empty reads between.
        ReadsCase{"RawDataRecordARead",
                  Bursts({Nine, Nine + 1, Nine + 2, Nine + 3, Nine + 4, Nine + 12, Nine + 13,
                          Nine + 14, Nine + 15, Nine + 60}),
                  RecordingKind::RawData,
                  {Bursts({Nine, Nine + 1, Nine + 2, Nine + 3, Nine + 4}),
                   Bursts({Nine + 12, Nine + 13, Nine + 14, Nine + 15}), Bursts({Nine + 60})}},
        // Capture headers are not receiver output.
        ReadsCase{"HeaderLinesLeftOut",
                  "# a capture\n" + Bursts({Nine, Nine + 1}),
                  RecordingKind::ReceiverLog,
                  {Bursts({Nine, Nine + 1})}}),
    [](const testing::TestParamInfo<ReadsCase>& param) { return std::string(param.param.name); });

TEST(CycleReads, ReadsNoMoreThanTheCycleAndTheNextStartsWithItsSecond) {
    const std::string recording = Bursts({Nine, Nine + 1, Nine + 2, Nine + 3, Nine + 4});
    const std::vector<std::string> reads = ReadsOf(recording, RecordingKind::ReceiverLog, 300);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0], Bursts({Nine, Nine + 1, Nine + 2, Nine + 3}).substr(0, 300));
    EXPECT_EQ(reads[1], Burst(Nine + 4));
}

TEST(CycleReads, AtMostTheMostReadsTheRestNamed) {
    // An hour's silence between bursts, 900 empty reads each, until past
    // the most one recording gives.
    const int hours = static_cast<int>(MaxCycleReads / 900);
    std::string recording;
    for (int hour = 0; hour <= hours + 1; ++hour) {
        recording += Burst(hour % 24 * 3600);
    }
    std::FILE* file = fmemopen(recording.data(), recording.size(), "rb");
    std::vector<std::string> skipped;
    const std::vector<std::string> reads =
        CycleReads(file, RecordingKind::ReceiverLog, 1024, &skipped);
    std::fclose(file);
    EXPECT_EQ(reads.size(), MaxCycleReads);
    EXPECT_EQ(skipped, std::vector<std::string>{"more than 20000 cycles; the first 20000 taken"});
    // One hour fewer stays below it, whole.
    recording.resize(recording.size() - Burst(0).size());
    file = fmemopen(recording.data(), recording.size(), "rb");
    skipped.clear();
    EXPECT_EQ(CycleReads(file, RecordingKind::ReceiverLog, 1024, &skipped).size(),
              static_cast<std::size_t>(hours) * 900 + 1);
    std::fclose(file);
    EXPECT_TRUE(skipped.empty());
}

TEST(CycleReads, KindFollowsTheFileName) {
    EXPECT_EQ(RecordingKindOf("/home/pilot/flight/raw-data.txt"), RecordingKind::RawData);
    EXPECT_EQ(RecordingKindOf("raw-data.txt"), RecordingKind::RawData);
    EXPECT_EQ(RecordingKindOf("/home/pilot/raw-data.txt.old"), RecordingKind::ReceiverLog);
    EXPECT_EQ(RecordingKindOf("flight.log"), RecordingKind::ReceiverLog);
}

TEST_F(RenderProgram, FramesAreTheProgramsOwnAndTheDirectoryStaysAsItWas) {
    // Standing at Palo Alto for ten seconds.
    const std::string recording = Bursts({Nine, Nine + 1, Nine + 2, Nine + 3, Nine + 4, Nine + 5,
                                          Nine + 6, Nine + 7, Nine + 8, Nine + 9});
    backend.WriteProgramFile("flight.log", recording);
    const std::string out = backend.ProgramDir() + "frames";
    ASSERT_EQ(Render({backend.ProgramDir() + "flight.log", "--dir", backend.ProgramDir(), "--out",
                      out, "--no-animation"}),
              0)
        << output;
    EXPECT_NE(output.find("3 frames"), std::string::npos) << output;

    // The same reads through the program on the test backend.
    backend.SetDialogProc(MainDialogProc);
    CyclePeriod = NavigationCyclePeriod;
    backend.Send(WM_INITDIALOG);
    backend.Send(WM_COMMAND, ControlStart);
    const std::vector<std::string> reads = ReadsOf(recording, RecordingKind::ReceiverLog);
    ASSERT_EQ(reads.size(), 3u);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        backend.QueueSerialChunk(reads[i]);
        if (i > 0) {
            ASSERT_TRUE(backend.TickTimer(CycleTimer));
        }
        backend.DeliverPosted();
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04zu.png", i + 1);
        const QImage frame(QString::fromStdString(out + name));
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.convertToFormat(QImage::Format_RGB32),
                  backend.Surface().Image().convertToFormat(QImage::Format_RGB32));
    }
    EXPECT_FALSE(fs::exists(out + "/frame-0004.png"));
    backend.Send(WM_COMMAND, IDOK);
}

// The simulator's flight written into a log, then rendered: the flight's
// logbook and raw data go with the frames; the pilot's directory gets none,
// and the pilot's own logbook neither changes nor joins the rendered one.
TEST_F(RenderProgram, AFlightsLogbookGoesWithItsFramesNotIntoTheDirectory) {
    const std::string directory = backend.ProgramDir();
    const std::string pilotsLogbook = "Start 7 02\nLanding 7 48\n";
    backend.WriteProgramFile("logbook.txt", pilotsLogbook);
    const std::string log = directory + "flight.log";
    ASSERT_EQ(Run({"fly", "--dir", directory, "--route", "B1.txt", "--altitude", "3500", "--time",
                   "09:05", "--out", log}),
              0)
        << output;
    const std::string out = directory + "frames";
    ASSERT_EQ(Run({"render", log, "--dir", directory, "--route", "B1.txt", "--out", out,
                   "--no-animation"}),
              0)
        << output;
    std::ifstream logbook(out + "/logbook.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(logbook, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u) << output;
    EXPECT_EQ(lines[0].rfind("Start 9 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Landing 9 ", 0), 0u) << lines[1];
    EXPECT_EQ(backend.ReadProgramFile("logbook.txt"), pilotsLogbook);
    for (const char* written : {"raw-data.txt", "status.txt"}) {
        EXPECT_FALSE(fs::exists(fs::path(directory) / written)) << written;
    }

    // Its raw data at the pace it was flown: a frame for each record and for
    // each of the two cycles between records 12 seconds apart.
    ASSERT_TRUE(fs::exists(out + "/raw-data.txt"));
    const std::string again = directory + "again";
    ASSERT_EQ(Run({"render", out + "/raw-data.txt", "--dir", directory, "--route", "B1.txt",
                   "--out", again, "--no-animation"}),
              0)
        << output;
    std::ifstream records(out + "/raw-data.txt");
    int recordCount = 0;
    for (std::string line; std::getline(records, line);) {
        recordCount += line.rfind("$GPGGA", 0) == 0 ? 1 : 0;
    }
    // Four GGA sentences a record.
    recordCount /= 4;
    const std::string paced = std::to_string(recordCount * 3 - 2) + " frames";
    EXPECT_EQ(output.rfind(paced, 0), 0u) << output << recordCount;
    EXPECT_NE(output.find("at the recorded pace: " + std::to_string(recordCount) +
                          " records of raw data, with the " + std::to_string(recordCount * 2 - 2) +
                          " cycles between them interpolated at the recording's GGA times"),
              std::string::npos)
        << output;
    EXPECT_EQ(backend.ReadProgramFile("again/render.txt"), output);
}

TEST_F(RenderProgram, RefusesWhatItCannotRender) {
    backend.WriteProgramFile("flight.log", Bursts({Nine}));
    const std::string log = backend.ProgramDir() + "flight.log";
    const std::string out = backend.ProgramDir() + "frames";
    EXPECT_EQ(Render({log, "--dir", backend.ProgramDir()}), 2) << output; // no --out
    EXPECT_EQ(
        Render({backend.ProgramDir() + "missing.log", "--dir", backend.ProgramDir(), "--out", out}),
        2);
    EXPECT_EQ(Render({log, "--dir", backend.ProgramDir(), "--out", out, "--route", "B9.txt"}), 1);
    EXPECT_NE(output.find("no route B9.txt"), std::string::npos) << output;
}

} // namespace
