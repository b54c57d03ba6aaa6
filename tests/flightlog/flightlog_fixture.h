// The flight log with a temporary program directory.
#pragma once

#include "app/main_window.h"
#include "app/system_state.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/aircraft_state.h"
#include "gps/gga_fix.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cwchar>

class FlightlogFixture : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        const std::wstring directory = backend.PlatformProgramDir();
        std::wcsncpy(ProgramDirectory, directory.c_str(), ProgramDirectoryCapacity - 1);
    }
    void TearDown() override { ResetSystemState(); }
    // One completed cycle at this ground speed.
    void Cycle(float knots, const wchar_t* text = L"$GPGGA") {
        AircraftState.groundSpeed = knots;
        DetectTakeoffLanding(text);
    }
    // The cycle (counted from 1) in which Airborne first differs from now.
    int TransitionCycle(std::initializer_list<float> speeds) {
        const bool before = Airborne;
        int cycle = 0;
        for (float knots : speeds) {
            ++cycle;
            Cycle(knots);
            if (Airborne != before) {
                return cycle;
            }
        }
        return 0;
    }

    TestBackend backend;
};
