// The Start and Route commands through the main dialog.
#include "app/directory_check.h"
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "platform/draw_target.h"
#include "platform/win_ui.h"
#include "support/recording_target.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Port 6 is the number Start accepts without a box. Any other number, as in PortThree, has its
// line shown in a "Read port-file" box first.
constexpr const char* PortSix = "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n";
constexpr const char* PortThree = "Port\n3\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n";
// Latitude 4807.038 is 48 degrees 7.038 minutes and longitude 01131.000 is 11 degrees 31 minutes,
// so a cycle that has read this sentence shows "LA 48 7" and "LO 11 31".
constexpr const char* Sentence =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
// Route files refer to these points by name, so a route loads only if every name in it is found
// here.
constexpr const char* Waypoints = "FIELD1 57.7000 11.9000 A\n"
                                  "PASS 57.8000 12.0000 W\n"
                                  "MAST 57.9000 12.1000 W\n";

class StartCommandTest : public testing::Test {
  protected:
    // The state under test lives in globals, so it is reset before the dialog exists. The dialog
    // procedure must be set before WM_INITDIALOG is sent, or nothing would handle it.
    void SetUp() override {
        ResetSystemState();
        backend.SetDialogProc(MainDialogProc);
        CyclePeriod = NavigationCyclePeriod; // as WinMain sets it
        backend.Send(WM_INITDIALOG);
    }
    void TearDown() override { ResetSystemState(); }

    // Boxes, timer and globals can be checked as soon as this returns. The first cycle is only
    // posted by Start and runs when a test calls DeliverPosted.
    void Start() { backend.Send(WM_COMMAND, ControlStart); }
    // Widens the name byte by byte, which is right for ASCII names only.
    std::wstring RoutePath(const char* name) {
        return backend.PlatformProgramDir() + std::wstring(name, name + std::strlen(name));
    }
    // Joins text and caption of each box, so that one comparison checks the number of boxes, their
    // order and both strings.
    std::vector<std::wstring> BoxTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : backend.Boxes()) {
            texts.push_back(box.text + L" / " + box.caption);
        }
        return texts;
    }

    TestBackend backend;
};

// The null WindowDc and the scale of 0 show that Start gave up before it took the window or set a
// view. Without port.txt nothing after it is tried.
TEST_F(StartCommandTest, WithoutPortFileStartStopsAtOnce) {
    Start();
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Failed Open port-file / Open port-file"}));
    EXPECT_FALSE(backend.TimerArmed(1));
    EXPECT_EQ(WindowDc, nullptr);
    EXPECT_EQ(ViewScale, 0.0f);
}

TEST_F(StartCommandTest, FirstStartOpensLoadsScalesAndRunsTheFirstCycle) {
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    Start();
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_EQ(backend.Sleeps(), (std::vector<DWORD>{1000}));
    EXPECT_NE(WindowDc, nullptr);
    EXPECT_EQ(ViewScale, 8.0f);
    // The horizon row divides the view: the sky ends at 27 and the ground begins at 27, with
    // neither a gap nor an overlap between them.
    EXPECT_EQ(HorizonRow, 27);
    EXPECT_EQ(GroundRect.top, 27);
    EXPECT_EQ(SkyRect.bottom, 27);
    EXPECT_EQ(ViewRect.bottom, 266);
    EXPECT_TRUE(backend.TimerArmed(1));
    EXPECT_EQ(backend.TimerPeriod(1), 4000u);
    EXPECT_FALSE(ActiveRoute.active);

    // Queued after Start on purpose: the first cycle has been posted but has not run, so the
    // sentence is still in time for it, while bytes from before Start would be dropped.
    backend.QueueSerialChunk(
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_EQ(backend.DeliverPosted(), 1); // the posted first cycle
    EXPECT_EQ(backend.SerialReadCount(), 1);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_EQ(backend.ControlText(ControlLongitudeLabel), L"LO 11 31");
}

// The two sentences differ in latitude, so the label tells which one was read: 5000.000 would show
// 50 degrees, 4807.038 shows "LA 48 7". The read count of 1 rules out that both were read in turn.
TEST_F(StartCommandTest, BytesReceivedBeforeStartAreNeverRead) {
    TrackTrail.count = 5;
    RawDataCountdown = 0;
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    // Waiting in the port since before Start: 50 degrees north.
    backend.QueueSerialChunk(
        "$GPGGA,123515,5000.000,N,01000.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    Start();
    backend.QueueSerialChunk(
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    backend.DeliverPosted();
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_EQ(backend.SerialReadCount(), 1);
    // Start keeps the trail and the raw data rhythm of earlier flights.
    EXPECT_EQ(TrackTrail.count, 5);
    EXPECT_EQ(RawDataCountdown, 0);
}

// Unlike port.txt, the waypoint file is optional for Start: its absence costs one box, and the
// timer is armed all the same.
TEST_F(StartCommandTest, MissingWaypointsAreReportedAndStartGoesOn) {
    backend.WriteProgramFile("port.txt", PortSix);
    Start();
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"No waypoints / Waypoint errors"}));
    EXPECT_TRUE(backend.TimerArmed(1));
}

// The box shows the line as it was read, with its newline. Port 3 is then opened and its handle
// kept in slot 3, so the port number itself is the index into portHandles.
TEST_F(StartCommandTest, PortOtherThanSixShowsItsLine) {
    backend.WriteProgramFile("port.txt", "Port\n3\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n");
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    Start();
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, L"3\n");
    EXPECT_EQ(backend.Boxes()[0].caption, L"Read port-file");
    EXPECT_EQ(backend.Boxes()[0].owner, backend.Dialog());
    EXPECT_EQ(SerialLink.portIndex, 3);
    EXPECT_NE(SerialLink.portHandles[3], nullptr);
}

// The numbers lie above the table, below it and at the largest 32-bit int. Each Start shows three
// boxes: the port line because it is not 6, the failed open, and the message with which Start
// stops.
TEST_F(StartCommandTest, PortNumberOutsideTheTableFailsWithoutIndexingIt) {
    for (const char* port : {"12", "-1", "2147483647"}) {
        // Boxes pile up over the passes; without this the second pass would count six instead of
        // three.
        backend.ClearBoxes();
        backend.WriteProgramFile("port.txt", std::string("Port\n") + port + "\n");
        Start();
        ASSERT_EQ(backend.Boxes().size(), 3u) << port;
        EXPECT_EQ(backend.Boxes()[1].text, L"Unable to open COM port");
        EXPECT_EQ(backend.Boxes()[1].caption, L"Error Port open");
        EXPECT_EQ(backend.Boxes()[2].text, L"Failed Open COM-port");
        EXPECT_FALSE(backend.TimerArmed(1));
    }
    backend.Send(WM_CLOSE); // shutdown with the bad index closes nothing
    // A close request ends the dialog with 0, while Done (IDOK) ends it with 1, as the FIFO test
    // checks.
    EXPECT_EQ(backend.EndCode(), 0);
}

// The saved leg is 2 because a newly chosen route starts at 1; a restore that lost the leg would
// then show. Done writes the same path and leg back, so the file makes a full round trip.
TEST_F(StartCommandTest, StatusFileRestoresTheRouteAtItsLeg) {
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    backend.WriteProgramFile("B1.txt", "FIELD1\nPASS\nMAST\n");
    const std::wstring route = RoutePath("B1.txt");
    backend.WriteProgramFile("status.txt", "Route\n" + std::string(route.begin(), route.end()) +
                                               "\nNext wpt\n2\n");
    Start();
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_TRUE(ActiveRoute.active);
    EXPECT_EQ(ActiveRoute.count, 3);
    EXPECT_EQ(ActiveRoute.nextPoint, 2);

    backend.Send(WM_COMMAND, IDOK);
    EXPECT_EQ(backend.ReadProgramFile("status.txt"),
              "Route\n" + std::string(route.begin(), route.end()) + "\nNext wpt\n2\n");
}

// The remembered route is rewritten only by a run that took it up: a Start
// that read status.txt, or a route the pilot chose. Any other run, however
// it ends, leaves the file byte for byte.
TEST_F(StartCommandTest, ARunThatNeverTookUpTheRouteLeavesTheStatusFile) {
    // This text matters only as bytes to compare. In the cases below no Start gets as far as
    // reading it, so the route file it names need not exist.
    const std::string saved = "Route\n\\B1.txt\nNext wpt\n2\n";
    struct Case {
        const char* name;
        const char* portFile; // null: none
        bool start;
        bool cancelledRoute;
        WPARAM end; // IDOK or 0 for a close request
    };
    const Case cases[] = {
        {"closed before Start", nullptr, false, false, 0},
        {"Done before Start", nullptr, false, false, IDOK},
        {"no port file", nullptr, true, false, 0},
        {"no COM port", "Port\n12\n", true, false, IDOK},
        {"route dialog cancelled", nullptr, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has ended the dialog, so each case begins again from reset globals and a
        // new WM_INITDIALOG.
        ResetSystemState();
        backend.Send(WM_INITDIALOG);
        backend.WriteProgramFile("status.txt", saved);
        if (c.portFile != nullptr) {
            backend.WriteProgramFile("port.txt", c.portFile);
        }
        if (c.start) {
            Start();
        }
        if (c.cancelledRoute) {
            // The answer has to be scripted before the command is sent, because the file dialog
            // opens and closes within that Send.
            backend.ScriptOpenFileCancel();
            backend.Send(WM_COMMAND, ControlRoute);
        }
        if (c.end == IDOK) {
            backend.Send(WM_COMMAND, IDOK);
        } else {
            backend.Send(WM_CLOSE);
        }
        EXPECT_EQ(backend.ReadProgramFile("status.txt"), saved);
        // A null portFile means that port.txt is absent, so the file of one case must not stay for
        // the next. Removing a file that does not exist is no error here.
        std::filesystem::remove(backend.ProgramDir() + "port.txt");
    }

    // A route chosen before Start is the pilot's: it is saved.
    ResetSystemState();
    backend.Send(WM_INITDIALOG);
    backend.WriteProgramFile("status.txt", saved);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    backend.WriteProgramFile("B2.txt", "FIELD1\nPASS\nMAST\n");
    // Start normally loads the waypoints, but it has not run here. The names in B2.txt can be
    // resolved only against a filled table, so the test loads it itself.
    ASSERT_TRUE(LoadWaypoints());
    backend.ScriptOpenFile(RoutePath("B2.txt"));
    backend.Send(WM_COMMAND, ControlRoute);
    backend.Send(WM_CLOSE);
    const std::wstring route = RoutePath("B2.txt");
    // The saved leg 2 belonged to the old route. The chosen route replaces both the path and the
    // leg, which begins at 1.
    EXPECT_EQ(backend.ReadProgramFile("status.txt"),
              "Route\n" + std::string(route.begin(), route.end()) + "\nNext wpt\n1\n");
}

// A rewrite of status.txt that a kill cut short leaves its temporary file;
// the next Start removes it, but not one whose writer still runs.
TEST_F(StartCommandTest, StartRemovesTheLeftoversOfAKilledRewrite) {
    // Yields a process id whose process has surely ended. The child leaves by _exit, so it runs
    // none of the exit handlers and flushes none of the buffers it shares with the test program.
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    // An ended child keeps its process id until it is waited for, so the id counts as gone only
    // after this call.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string stale = ".status.txt." + std::to_string(dead) + "-5.tmp";
    // The file name carries the id of its writer. The parent of the test is a process that is
    // still running and is not the test itself.
    const std::string live = ".status.txt." + std::to_string(getppid()) + "-9c41.tmp";
    backend.WriteProgramFile(stale, "Route\n");
    backend.WriteProgramFile(live, "Route\n");
    backend.WriteProgramFile("port.txt", PortSix);
    Start();
    EXPECT_FALSE(backend.ProgramFileExists(stale));
    EXPECT_TRUE(backend.ProgramFileExists(live));
}

// A directory the program cannot write to is said once, at the first Start,
// and the flight goes on. Root writes through permission bits, so each run
// is played as "nobody", in a child process. status.txt is rewritten by a
// rename, so only its directory matters; logbook.txt is appended in place.
TEST_F(StartCommandTest, AReadOnlyDirectoryIsSaidOnceAndStartGoesOn) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    constexpr uid_t Nobody = 65534;
    struct Case {
        const char* what;
        bool nobodysDirectory;
        const char* readOnlyFile; // nobody's, mode 444; or null
        bool said;
    };
    // The logbook and the status file are both made read-only for their owner, yet only the
    // logbook is reported: a rename needs write permission on the directory, not on the file it
    // replaces.
    const Case cases[] = {
        {"a directory of root's", false, nullptr, true},
        {"a read-only logbook", true, "logbook.txt", true},
        {"a read-only status file", true, "status.txt", false},
        {"a directory of nobody's", true, nullptr, false},
    };
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    const std::string directory = backend.ProgramDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode 0755 lets only the owner write, so the chown on the next line alone decides whether
        // nobody can create files here.
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
        ASSERT_EQ(chown(directory.c_str(), c.nobodysDirectory ? Nobody : 0, 0), 0);
        // Files left by the case before could be read-only or belong to nobody, and would change
        // what this case tests.
        std::filesystem::remove(directory + "logbook.txt");
        std::filesystem::remove(directory + "status.txt");
        if (c.readOnlyFile != nullptr) {
            backend.WriteProgramFile(c.readOnlyFile, "Route\nNO\n");
            const std::string file = directory + c.readOnlyFile;
            ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
            ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        }
        ResetSystemState();
        backend.Send(WM_INITDIALOG);
        // The child inherits the dialog as just initialised and can give up root for good, while
        // the parent stays root and can prepare the next case.
        const pid_t child = fork();
        if (child == 0) {
            // The group goes first: once the user id is no longer root's, the process may not
            // change its group any more.
            if (setgid(Nobody) != 0 || setuid(Nobody) != 0) {
                _exit(10);
            }
            Start();
            Start(); // a second Start says nothing more
            // At most one entry is expected although Start ran twice, so a message repeated by the
            // second Start fails the comparison.
            std::vector<std::wstring> expected;
            if (c.said) {
                expected.push_back(std::wstring(ReadOnlyDirectoryText) + L" / " +
                                   ReadOnlyDirectoryCaption);
            }
            // The child's memory is a copy, so a failed gtest check made here would not reach the
            // parent. The exit code carries the result instead.
            if (BoxTexts() != expected) {
                _exit(11);
            }
            // An armed timer and three loaded waypoints show that Start went on past the directory
            // check to its end.
            _exit(backend.TimerArmed(1) && WaypointTable.count == 3 ? 0 : 12);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this is checked before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid; 11: wrong boxes; 12: Start stopped";
    }
    ASSERT_EQ(chown(directory.c_str(), 0, 0), 0);
}

TEST_F(StartCommandTest, RouteCommandChosenAndCancelled) {
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    backend.WriteProgramFile("B2.txt", "FIELD1\nPASS\nMAST\n");
    Start();

    backend.ScriptOpenFileCancel();
    backend.Send(WM_COMMAND, ControlRoute);
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"No route / Route error"}));
    EXPECT_FALSE(ActiveRoute.active); // nothing was ever chosen

    backend.ClearBoxes();
    backend.ScriptOpenFile(RoutePath("B2.txt"));
    // Set to 2 by hand so that the reset to 1 can be seen.
    ActiveRoute.nextPoint = 2;
    EXPECT_EQ(backend.Send(WM_COMMAND, ControlRoute), TRUE);
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_TRUE(ActiveRoute.active);
    EXPECT_EQ(ActiveRoute.nextPoint, 1); // a new route starts at its first leg
    // The cancelled dialog was recorded too, so the one just answered is the second, at index 1.
    ASSERT_EQ(backend.FileDialogs().size(), 2u);
    EXPECT_STREQ(backend.FileDialogs()[1].lpstrTitle, L"Open Route File");
    EXPECT_EQ(backend.FileDialogs()[1].Flags, OFN_EXPLORER);

    // Cancelled again: the route chosen before is loaded again.
    backend.ScriptOpenFileCancel();
    // Moved off 1 again: finding 1 after the cancel shows that the route was really loaded anew
    // and not merely left as it was.
    ActiveRoute.nextPoint = 2;
    backend.Send(WM_COMMAND, ControlRoute);
    EXPECT_TRUE(ActiveRoute.active);
    EXPECT_EQ(ActiveRoute.nextPoint, 1);
}

// Zooming out doubles the scale from 8 to 16, and the second Start sets it back to 8. The sentence
// read at the end shows that the reopened port delivers data.
TEST_F(StartCommandTest, SecondStartReopensThePortAndResetsTheScale) {
    backend.WriteProgramFile("port.txt", PortSix);
    backend.WriteProgramFile("waypoints.txt", Waypoints);
    Start();
    backend.Send(WM_COMMAND, ControlZoomOut);
    EXPECT_EQ(ViewScale, 16.0f);
    Start(); // the exclusive port would refuse a second open without the close
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_EQ(ViewScale, 8.0f);
    EXPECT_TRUE(backend.TimerArmed(1));
    backend.QueueSerialChunk("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,*47\r\n");
    backend.DeliverPosted();
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
}

// Before the first Start the scale is 0 and there is no WindowDc, so the zoom commands must do
// nothing.
TEST_F(StartCommandTest, ZoomBeforeStartDoesNotFault) {
    backend.Send(WM_COMMAND, ControlZoomIn);
    backend.Send(WM_COMMAND, ControlZoomOut);
    EXPECT_EQ(ViewScale, 0.0f);
}

// A second Start keeps the cycles reading the port that is open until right
// before it opens the port again: during its boxes, and after it stopped at
// a missing port.txt.
TEST_F(StartCommandTest, CyclesDuringASecondStartReadTheOpenPort) {
    // The caption names the box during which a cycle is run. The cases cover a second Start that
    // stops early, one that reopens the same port and one that changes to another.
    struct Case {
        const char* first;
        const char* second; // null: port.txt removed
        const wchar_t* caption;
    };
    const Case cases[] = {{PortSix, nullptr, L"Open port-file"},
                          {PortThree, PortThree, L"Read port-file"},
                          // Another port: the old one is still the one read.
                          {PortSix, PortThree, L"Read port-file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second != nullptr ? c.second : "removed");
        ResetSystemState();
        backend.Send(WM_INITDIALOG);
        backend.WriteProgramFile("port.txt", c.first);
        backend.WriteProgramFile("waypoints.txt", Waypoints);
        Start();
        backend.DeliverPosted();
        if (c.second != nullptr) {
            backend.WriteProgramFile("port.txt", c.second);
        } else {
            std::filesystem::remove(backend.ProgramDir() + "port.txt");
        }
        // Starts as a text no cycle writes, so a box that never opens fails the check below.
        std::wstring readDuringBox = L"none";
        // A modal message box keeps dispatching messages, so a timer cycle can run while Start
        // waits for the answer. The hook plays this by sending WM_TIMER from inside the box.
        backend.whileBoxOpen = [&](const TestBackend::Box& box) {
            if (box.caption == c.caption) {
                // The label still holds "LA 48 7" if an earlier cycle wrote it; clearing it makes
                // the text proof that this cycle read the port.
                backend.SetDlgItemText(backend.Dialog(), ControlLatitudeLabel, L"");
                backend.QueueSerialChunk(Sentence);
                backend.Send(WM_TIMER, CycleTimer);
                readDuringBox = backend.ControlText(ControlLatitudeLabel);
            }
        };
        Start();
        // The hook refers to variables of this pass and must be gone before they are.
        backend.whileBoxOpen = nullptr;
        EXPECT_EQ(readDuringBox, L"LA 48 7");
        backend.SetDlgItemText(backend.Dialog(), ControlLatitudeLabel, L"");
        backend.QueueSerialChunk(Sentence);
        // In the first case the second Start stopped at the missing file, so this tick comes from
        // the timer that the first Start armed.
        ASSERT_TRUE(backend.TickTimer(CycleTimer));
        backend.DeliverPosted();
        EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
        // The port is exclusive, so this run has to close it before the next case starts from
        // reset state and opens a port again.
        backend.Send(WM_CLOSE);
        backend.ClearBoxes();
    }
}

// A route restored on a second Start that names an unknown waypoint: the
// cycle that runs while the "Route error" box is open flies no route.
TEST_F(StartCommandTest, RouteErrorBoxOpensWithGuidanceOff) {
    backend.WriteProgramFile("port.txt", PortSix);
    // These points lie within a few hundredths of a degree of the position in Sentence, about
    // 48.117 north and 11.517 east, whereas those of Waypoints are more than nine degrees away. A
    // route still flown would thus have its points near the aircraft.
    backend.WriteProgramFile("waypoints.txt", "FIELD1 48.1100 11.5100 A\n"
                                              "PASS 48.1300 11.5300 W\n"
                                              "MAST 48.1500 11.5500 W\n");
    backend.WriteProgramFile("B1.txt", "FIELD1\nPASS\nMAST\n");
    // The unknown name comes last, after two that are found, so the error arises when part of the
    // route has already been read.
    backend.WriteProgramFile("B2.txt", "MAST\nPASS\nLAKE\n");
    const std::wstring b1 = RoutePath("B1.txt");
    const std::wstring b2 = RoutePath("B2.txt");
    backend.WriteProgramFile("status.txt",
                             "Route\n" + std::string(b1.begin(), b1.end()) + "\nNext wpt\n2\n");
    Start();
    backend.DeliverPosted();
    ASSERT_TRUE(ActiveRoute.active);

    backend.WriteProgramFile("status.txt",
                             "Route\n" + std::string(b2.begin(), b2.end()) + "\nNext wpt\n2\n");
    RecordingTarget recording;
    // Starts as true so that the test also fails if the box never opens.
    bool activeDuringBox = true;
    backend.whileBoxOpen = [&](const TestBackend::Box& box) {
        ASSERT_EQ(box.text, L"LAKE");
        activeDuringBox = ActiveRoute.active;
        // Only the cycle inside the box draws into the recording. The real WindowDc must be put
        // back before the hook returns, because Start goes on using it.
        const HDC window = WindowDc;
        WindowDc = CreateTargetDc(&recording);
        backend.QueueSerialChunk(Sentence);
        backend.Send(WM_TIMER, CycleTimer);
        ReleaseTargetDc(WindowDc);
        WindowDc = window;
    };
    Start();
    backend.whileBoxOpen = nullptr;
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"LAKE / Route error"}));
    EXPECT_FALSE(activeDuringBox);
    bool noRoute = false;
    for (const auto& text : recording.texts) {
        noRoute = noRoute || text.text == L"No route";
        // Route labels and the next point carry a distance (" D").
        EXPECT_EQ(text.text.find(L" D"), std::wstring::npos) << text.text.c_str();
    }
    EXPECT_TRUE(noRoute);
    // A route that fails to load keeps the leg number 2 and is not reset to 1.
    EXPECT_EQ(ActiveRoute.nextPoint, 2);
}

// Any data file that is a FIFO reads as missing, at once: Start shows the
// file's own failure and goes on or stops as for a missing file, and the
// ending writes no status file into the FIFO.
TEST_F(StartCommandTest, FifoInPlaceOfADataFileReadsAsMissing) {
    struct Case {
        const char* name;
        std::vector<std::wstring> boxes;
        bool running; // the timer armed
        bool route;   // the route of status.txt flown
    };
    // A missing waypoints.txt brings a second box, as the restored route cannot find its first
    // name, FIELD1, in the empty table. A missing status.txt or B1.txt only leaves Start without a
    // route and shows no box.
    const Case cases[] = {
        {"port.txt", {L"Failed Open port-file / Open port-file"}, false, false},
        {"waypoints.txt",
         {L"No waypoints / Waypoint errors", L"FIELD1 / Route error"},
         true,
         false},
        {"zones.txt", {}, true, true},
        {"status.txt", {}, true, false},
        {"B1.txt", {}, true, false},
        {"logbook.txt", {}, true, true},
        {"raw-data.txt", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSystemState();
        // The FIFO of the case before is still there, so each case begins with an empty directory.
        std::filesystem::remove_all(backend.ProgramDir());
        std::filesystem::create_directory(backend.ProgramDir());
        backend.ClearBoxes();
        backend.Send(WM_INITDIALOG);
        backend.WriteProgramFile("port.txt", PortSix);
        backend.WriteProgramFile("waypoints.txt", Waypoints);
        backend.WriteProgramFile("B1.txt", "FIELD1\nPASS\nMAST\n");
        const std::wstring route = RoutePath("B1.txt");
        backend.WriteProgramFile("status.txt", "Route\n" + std::string(route.begin(), route.end()) +
                                                   "\nNext wpt\n1\n");
        const std::string fifo = backend.ProgramDir() + c.name;
        // mkfifo fails if the name exists, and for some cases the regular file has just been
        // written.
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

        // A far margin for a loaded machine; a blocked open is let go by
        // opening both ends.
        bool running = false;
        bool flown = false;
        // The run has its own thread so that the test can time out on it. Both flags are read only
        // after it has finished, so they need no lock.
        auto run = std::async(std::launch::async, [&] {
            Start();
            running = backend.TimerArmed(CycleTimer);
            flown = ActiveRoute.active;
            backend.DeliverPosted();
            // Flying: a logbook entry and raw data, then the ending.
            Airborne = true;
            WriteLogbookEntry();
            AppendRawData(L"$GPGGA");
            backend.Send(WM_COMMAND, IDOK);
        });
        if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on the FIFO";
            // The reader must come first: opened without blocking it succeeds at once, whereas a
            // writer opened without blocking fails while no reader exists. Together they release a
            // thread stuck on either end.
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            run.wait();
            close(writer);
            close(reader);
        }
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(running, c.running);
        EXPECT_EQ(flown, c.route);
        EXPECT_EQ(backend.EndCode(), 1);
        // Writing status.txt by a rename would have put a regular file in place of the FIFO.
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
}

} // namespace
