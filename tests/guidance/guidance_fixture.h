// A route on a recording raster: waypoints placed by hand, the aircraft at
// a chosen place, cosine of latitude 1 so that distances are exact.
#pragma once

#include "app/main_window.h"
#include "app/system_state.h"
#include "app/view_scale.h"
#include "display/draw_surface.h"
#include "gps/aircraft_state.h"
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "support/recording_target.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <initializer_list>

class GuidanceFixture : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        WindowDc = CreateTargetDc(&recording);
        InitDrawSurface(&WindowDc, backend.Dialog());
        ViewScale = 8.0f;
        SetViewFromScale();
        AircraftState.cosLatitude = 1.0f;
    }
    void TearDown() override {
        ReleaseTargetDc(WindowDc);
        ResetSystemState();
    }
    int AddWaypoint(const wchar_t* name, float latitude, float longitude) {
        const int i = WaypointTable.count++;
        std::wcsncpy(WaypointTable.name[i], name, NameLength - 1);
        WaypointTable.latitude[i] = latitude;
        WaypointTable.longitude[i] = longitude;
        return i;
    }
    // A route through these waypoints, flying the given leg.
    void SetRoute(std::initializer_list<int> waypoints, int nextPoint) {
        ActiveRoute.count = 0;
        for (int w : waypoints) {
            const int k = ActiveRoute.count++;
            ActiveRoute.waypoint[k] = w;
            std::wcsncpy(ActiveRoute.name[k], WaypointTable.name[w], NameLength - 1);
            if (k >= 2) {
                const int before = ActiveRoute.waypoint[k - 1];
                const float north = WaypointTable.latitude[w] - WaypointTable.latitude[before];
                const float east = WaypointTable.longitude[w] - WaypointTable.longitude[before];
                ActiveRoute.legLength[k] = std::sqrt(north * north + east * east) * 60.0f;
            }
        }
        ActiveRoute.nextPoint = nextPoint;
        ActiveRoute.active = true;
    }
    void PlaceAircraft(float latitude, float longitude, float track = 0.0f) {
        AircraftState.latitude = latitude;
        AircraftState.longitude = longitude;
        AircraftState.track = track;
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& text : recording.texts) {
            texts.push_back(text.text);
        }
        return texts;
    }

    TestBackend backend;
    RecordingTarget recording;
};
