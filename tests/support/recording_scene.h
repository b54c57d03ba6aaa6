// The view at scale 8 on a recording raster, with the aircraft at a chosen
// place, for the renderers of the picture and the route.
#pragma once

#include "app/main_window.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/aircraft_state.h"
#include "support/recording_target.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cmath>

// Ties the program's global drawing state to a recorder for one test. WindowDc draws into
// recording, which as a member outlives TearDown, where the context is released.
class RecordingScene : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        // The context must exist before InitDrawSurface receives its address, and ViewScale must
        // be set before SetViewFromScale derives the view from it.
        WindowDc = CreateTargetDc(&recording);
        InitDrawSurface(&WindowDc, backend.Dialog());
        ViewScale = 8.0f;
        SetViewFromScale();
        PlaceAircraft(57.7f, 11.9f, 0.0f, 1000.0f);
    }
    void TearDown() override {
        ReleaseTargetDc(WindowDc);
        ResetSystemState();
    }
    void PlaceAircraft(float latitude, float longitude, float track, float altitudeFeet) {
        AircraftState.latitude = latitude;
        AircraftState.longitude = longitude;
        // Kept in step with the latitude, so move the aircraft through this method and not by
        // setting latitude alone. At 57.7 degrees it is about 0.534.
        AircraftState.cosLatitude =
            static_cast<float>(std::cos(static_cast<double>(latitude) * 3.14159 / 180.0));
        AircraftState.track = track;
        AircraftState.altitudeFeet = altitudeFeet;
    }

    TestBackend backend;
    RecordingTarget recording;
};

inline constexpr COLORREF Black = RGB(0, 0, 0);
inline constexpr COLORREF Red = RGB(255, 0, 0);
inline constexpr COLORREF Blue = RGB(0, 0, 255);
inline constexpr COLORREF Grey = RGB(192, 192, 192);
inline constexpr COLORREF Green = RGB(0, 128, 0);
