// A fresh program on the test backend whose program directory is the
// backend's temporary one, as the main dialog's initialisation leaves it.
#pragma once

#include "app/main_window.h"
#include "app/program_directory.h"
#include "app/system_state.h"
#include "platform/win_ui.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <string>

class NavdbFixture : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        GetModuleFileNameW(nullptr, ModulePath, ModulePathCapacity);
        ASSERT_TRUE(GetProgramDirectory(ModulePath));
    }
    void TearDown() override { ResetSystemState(); }

    void Write(const std::string& name, const std::string& contents) {
        backend.WriteProgramFile(name, contents);
    }
    // The platform path of a file in the program directory.
    std::wstring PathOf(const std::wstring& name) const {
        return backend.PlatformProgramDir() + name;
    }

    TestBackend backend;
};
