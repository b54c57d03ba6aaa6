// The Start and Route commands through the main dialog.
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "gps/serial_link.h"
#include "navdb/route_file.h"
#include "platform/win_ui.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* PortSix = "Port\n6\nBaud\n4800\nParity\n0\nBits\n8\nStop\n0\n";
constexpr const char* Waypoints = "FIELD1 57.7000 11.9000 A\n"
                                  "PASS 57.8000 12.0000 W\n"
                                  "MAST 57.9000 12.1000 W\n";

class StartCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        backend.SetDialogProc(MainDialogProc);
        CyclePeriod = NavigationCyclePeriod; // as WinMain sets it
        backend.Send(WM_INITDIALOG);
    }
    void TearDown() override { ResetSystemState(); }

    void Start() { backend.Send(WM_COMMAND, ControlStart); }
    std::wstring RoutePath(const char* name) {
        return backend.PlatformProgramDir() + std::wstring(name, name + std::strlen(name));
    }
    std::vector<std::wstring> BoxTexts() const {
        std::vector<std::wstring> texts;
        for (const auto& box : backend.Boxes()) {
            texts.push_back(box.text + L" / " + box.caption);
        }
        return texts;
    }

    TestBackend backend;
};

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
    EXPECT_EQ(HorizonRow, 27);
    EXPECT_EQ(GroundRect.top, 27);
    EXPECT_EQ(SkyRect.bottom, 27);
    EXPECT_EQ(ViewRect.bottom, 266);
    EXPECT_TRUE(backend.TimerArmed(1));
    EXPECT_EQ(backend.TimerPeriod(1), 4000u);
    EXPECT_FALSE(ActiveRoute.active);

    backend.QueueSerialChunk(
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_EQ(backend.DeliverPosted(), 1); // the posted first cycle
    EXPECT_EQ(backend.SerialReadCount(), 1);
    EXPECT_EQ(backend.ControlText(ControlLatitudeLabel), L"LA 48 7");
    EXPECT_EQ(backend.ControlText(ControlLongitudeLabel), L"LO 11 31");
}

TEST_F(StartCommandTest, MissingWaypointsAreReportedAndStartGoesOn) {
    backend.WriteProgramFile("port.txt", PortSix);
    Start();
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"No waypoints / Waypoint errors"}));
    EXPECT_TRUE(backend.TimerArmed(1));
}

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

TEST_F(StartCommandTest, PortNumberOutsideTheTableFailsWithoutIndexingIt) {
    for (const char* port : {"12", "-1", "2147483647"}) {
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
    EXPECT_EQ(backend.EndCode(), 0);
}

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
    ActiveRoute.nextPoint = 2;
    EXPECT_EQ(backend.Send(WM_COMMAND, ControlRoute), TRUE);
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_TRUE(ActiveRoute.active);
    EXPECT_EQ(ActiveRoute.nextPoint, 1); // a new route starts at its first leg
    ASSERT_EQ(backend.FileDialogs().size(), 2u);
    EXPECT_STREQ(backend.FileDialogs()[1].lpstrTitle, L"Open Route File");
    EXPECT_EQ(backend.FileDialogs()[1].Flags, OFN_EXPLORER);

    // Cancelled again: the route chosen before is loaded again.
    backend.ScriptOpenFileCancel();
    ActiveRoute.nextPoint = 2;
    backend.Send(WM_COMMAND, ControlRoute);
    EXPECT_TRUE(ActiveRoute.active);
    EXPECT_EQ(ActiveRoute.nextPoint, 1);
}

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

TEST_F(StartCommandTest, ZoomBeforeStartDoesNotFault) {
    backend.Send(WM_COMMAND, ControlZoomIn);
    backend.Send(WM_COMMAND, ControlZoomOut);
    EXPECT_EQ(ViewScale, 0.0f);
}

} // namespace
