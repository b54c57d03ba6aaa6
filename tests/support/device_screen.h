// A fresh program whose drawing surface has the device's screen size
// (client area 240 x 268), for the mapping and the view scale.
#pragma once

#include "app/system_state.h"
#include "display/draw_surface.h"

#include <gtest/gtest.h>

class DeviceScreen : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        DrawSurface.screenWidth = 241;
        DrawSurface.screenHeight = 269;
    }
    void TearDown() override { ResetSystemState(); }
};
