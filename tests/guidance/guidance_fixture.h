// A route on the recording scene: waypoints placed by hand, the cosine of
// latitude 1 so that distances are exact.
#pragma once

#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "support/recording_scene.h"

#include <cwchar>
#include <initializer_list>

// Fills the global tables the guidance code works on by hand, with no file read. AddWaypoint
// appends to WaypointTable and returns the index, SetRoute turns such indexes into ActiveRoute,
// and PlaceAircraft sets the position to fly from. Waypoints must therefore be added before the
// route that uses them. Texts hands back the strings recorded while drawing, in order.
class GuidanceFixture : public RecordingScene {
  protected:
    void SetUp() override {
        RecordingScene::SetUp();
        AircraftState.cosLatitude = 1.0f;
    }
    int AddWaypoint(const wchar_t* name, float latitude, float longitude) {
        const int i = WaypointTable.count++;
        // A name of NameLength - 1 characters or more is copied without a terminator; the last
        // element is left untouched and has to be zero already.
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
            // legLength[k] is the leg ending at point k, 60 miles to the degree: 0.125 degree
            // gives 7.5. Entry 1 is not written.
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
    // Keeps the cosine of latitude at 1.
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
};
