// Program entry, the message and command tables of the main dialog, and the
// shutdown sequence.
#include "app/main_dialog.h"
#include "app/main_window.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "platform/draw_target.h"
#include "platform/win_ui.h"
#include "resources/dialog_resources.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Sends messages straight to MainDialogProc through the test backend and checks the results and
// the recorded effects. The WinMain tests go through program entry instead.
class MainDialogTest : public testing::Test {
  protected:
    void SetUp() override {
        // The program keeps its state in globals, which outlive a fixture, so it is reset before
        // and after each test.
        ResetSystemState();
        // The WinMain tests expect the real template and icon, which are looked up in this table.
        RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
        backend.SetDialogProc(MainDialogProc);
    }
    void TearDown() override { ResetSystemState(); }

    // Passes the whole wParam on, so a test can also set bits above the command identifier.
    INT_PTR Command(WPARAM command) { return backend.Send(WM_COMMAND, command); }

    TestBackend backend;
};

TEST_F(MainDialogTest, MessagesReturnWhatTheTableSays) {
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    };
    // In a dialog procedure FALSE leaves the message to default handling. The first three messages
    // arrive before WM_INITDIALOG, so they must work without its setup.
    for (const Case& c :
         {Case{WM_SIZE, 0, TRUE}, Case{WM_PAINT, 0, FALSE}, Case{WM_SHOWWINDOW, 1, FALSE},
          Case{WM_INITDIALOG, 0, TRUE}, Case{WM_TIMER, 2, TRUE}, Case{0x0200, 0, FALSE},
          Case{WM_COMMAND, ControlLatitudeLabel, FALSE},
          Case{WM_COMMAND, ControlLongitudeLabel, FALSE}, Case{WM_COMMAND, 4711, FALSE}}) {
        EXPECT_EQ(backend.Send(c.message, c.wParam), c.result) << c.message << " " << c.wParam;
    }
    EXPECT_EQ(backend.SerialReadCount(), 0); // a timer of another identifier reads nothing
    EXPECT_TRUE(backend.Boxes().empty());
    EXPECT_FALSE(backend.EndCode());
}

TEST_F(MainDialogTest, InitialisationFindsTheProgramDirectory) {
    backend.Send(WM_INITDIALOG);
    EXPECT_EQ(std::wstring(ProgramDirectory), backend.PlatformProgramDir());
    // The module path is the directory with the file name put straight after it, so the directory
    // includes its closing separator.
    EXPECT_EQ(std::wstring(ModulePath), backend.PlatformProgramDir() + L"tarnwheel");
    EXPECT_FALSE(backend.ProgramFileExists("status.txt")); // nothing read or written yet
}

TEST_F(MainDialogTest, ZoomCommandsAreDecidedByTheLowSixteenBits) {
    ViewScale = 8.0f;
    // Windows puts a notification code in the upper half of wParam. Comparing all of wParam would
    // miss this command and leave the scale at 8; zooming in halves it to 4.
    EXPECT_EQ(Command(ControlZoomIn | (1u << 16)), FALSE);
    EXPECT_EQ(ViewScale, 4.0f);
    EXPECT_EQ(Command(ControlZoomOut), FALSE);
    EXPECT_EQ(ViewScale, 8.0f);
}

TEST_F(MainDialogTest, CloseEndsWithZero) {
    backend.Send(WM_INITDIALOG);
    EXPECT_EQ(backend.Send(WM_CLOSE), TRUE);
    EXPECT_EQ(backend.EndCode(), 0);
    EXPECT_FALSE(backend.ProgramFileExists("status.txt")); // no route was taken up
}

TEST_F(MainDialogTest, DoneEndsWithOneAndReleasesThePenAndBrushes) {
    backend.Send(WM_INITDIALOG);
    // Counted after initialisation, so the differences below show only what ending the dialog
    // releases: one pen and two brushes.
    const int pens = LivePenCount();
    const int brushes = LiveBrushCount();
    EXPECT_EQ(Command(IDOK), TRUE);
    EXPECT_EQ(backend.EndCode(), 1);
    EXPECT_EQ(LivePenCount(), pens - 1);
    EXPECT_EQ(LiveBrushCount(), brushes - 2);
}

TEST_F(MainDialogTest, WinMainRunsDialogOneThousandAndOneAndReturnsItsEndCode) {
    // Stands in for the user while the dialog is up: IDOK ends it with 1, which WinMain must hand
    // back.
    backend.whileDialogRuns = [](TestBackend& running) { running.Send(WM_COMMAND, IDOK); };
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 1);
    EXPECT_EQ(CyclePeriod, 4000);
    ASSERT_NE(backend.RunDialogTemplate(), nullptr);
    EXPECT_STREQ(backend.RunDialogTemplate()->caption, L"GPS Tarnwheel 1.1");
    EXPECT_STREQ(backend.RunDialogTemplate()->className, L"Quillet_Class");
    ASSERT_EQ(backend.RegisteredClasses().size(), 1u);
    EXPECT_STREQ(backend.RegisteredClasses()[0].lpszClassName, L"Quillet_Class");
    // Leads from the class's icon handle back to the image data, which shows that the icon was
    // found in the registered table.
    const IconImage* icon = IconOfHandle(backend.RegisteredClasses()[0].hIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);

    // A second run in the same process, without a reset: the 1 from the first run must not linger.
    backend.whileDialogRuns = [](TestBackend& running) { running.Send(WM_CLOSE); };
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(MainDialogTest, SecondCopyBringsTheFirstForwardAndEnds) {
    backend.ScriptRunningCopy(true);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    ASSERT_EQ(backend.ForegroundRequests().size(), 1u);
    // The low bit set on the handle is the Windows CE way to ask that windows owned by the target
    // come forward too.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(backend.ForegroundRequests()[0]),
              reinterpret_cast<std::uintptr_t>(backend.RunningCopyWindow()) | 1u);
    EXPECT_EQ(backend.RunDialogTemplate(), nullptr);
}

TEST_F(MainDialogTest, FailedClassRegistrationEndsAtOnce) {
    backend.ScriptRegisterClassFailure(true);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    // A closed dialog also gives 0, so only the missing template shows that no dialog was run.
    EXPECT_EQ(backend.RunDialogTemplate(), nullptr);
    EXPECT_TRUE(backend.Boxes().empty());
}

} // namespace
