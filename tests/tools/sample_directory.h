// A fresh program on the test backend whose program directory holds the
// files of data/sample, as the demo lays it out.
#pragma once

#include "app/main_window.h"
#include "app/program_directory.h"
#include "app/system_state.h"
#include "platform/win_ui.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

inline const char* const SampleFiles[] = {"port.txt", "waypoints.txt", "zones.txt",
                                          "B0.txt",   "B1.txt",        "B2.txt"};

inline std::string ReadSampleFile(const std::string& name) {
    std::ifstream file(std::string(TARNWHEEL_SOURCE_DIR) + "/data/sample/" + name,
                       std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class SampleDirectory : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        for (const char* name : SampleFiles) {
            const std::string contents = ReadSampleFile(name);
            ASSERT_FALSE(contents.empty()) << name;
            backend.WriteProgramFile(name, contents);
        }
        GetModuleFileNameW(nullptr, ModulePath, ModulePathCapacity);
        ASSERT_TRUE(GetProgramDirectory(ModulePath));
    }
    void TearDown() override { ResetSystemState(); }

    // The platform path of a file in the program directory.
    std::wstring PathOf(const std::wstring& name) const {
        return backend.PlatformProgramDir() + name;
    }

    TestBackend backend;
};
