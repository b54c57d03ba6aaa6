// A running program as the Start command leaves it, on the test backend: the
// scripted port open as COM6:, the window's device context, the screen
// rectangles, and a dialog procedure that prepares the surface on every
// message and runs the cycle on timer messages.
#pragma once

#include "app/main_window.h"
#include "app/navigation_cycle.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/serial_link.h"
#include "platform/win_serial.h"
#include "support/recording_target.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

inline INT_PTR CycleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    InitDrawSurface(&WindowDc, dialog);
    if (message == WM_TIMER) {
        return OnCycleTick(dialog, wParam);
    }
    return FALSE;
}

class CycleFixture : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        backend.SetDialogProc(CycleDialogProc);
        SerialLink.portIndex = 6;
        SerialLink.portHandles[6] = CreateFileW(L"COM6:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                OPEN_EXISTING, 0, nullptr);
        WindowDc = GetDC(backend.Dialog());
        ViewScale = 8.0f;
        HorizonRow = 27;
        ViewRect = RECT{0, 0, 240, 266};
        SkyRect = RECT{0, 0, 240, HorizonRow};
        GroundRect = RECT{0, HorizonRow, 240, 266};
    }
    void TearDown() override {
        ResetSystemState();
        if (recordingDc != nullptr) {
            ReleaseTargetDc(recordingDc);
        }
    }

    // Data files are read from and written to the backend's directory.
    void UseProgramDirectory() {
        const std::wstring directory = backend.PlatformProgramDir();
        std::wcsncpy(ProgramDirectory, directory.c_str(), ProgramDirectoryCapacity - 1);
    }
    // The cycles draw into the recording target from now on, so that the
    // texts and lines of the frame can be read back.
    void RecordFrames() {
        recordingDc = CreateTargetDc(&recording);
        WindowDc = recordingDc;
    }

    // One cycle that reads exactly these bytes.
    void RunCycle(const std::string& received) {
        backend.QueueSerialChunk(received);
        backend.Send(WM_TIMER, CycleTimer);
    }

    bool HasBlackIn(int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (backend.Pixel(x, y) == 0u) {
                    return true;
                }
            }
        }
        return false;
    }

    TestBackend backend;
    RecordingTarget recording;
    HDC recordingDc = nullptr;
};

inline constexpr const char* GoodSentence =
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
inline constexpr COLORREF SkyColour = RGB(64, 196, 255);
inline constexpr COLORREF GroundColour = RGB(130, 255, 150);
inline constexpr COLORREF WhiteColour = RGB(255, 255, 255);
