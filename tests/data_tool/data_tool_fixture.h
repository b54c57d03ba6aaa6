// A temporary program directory for the tarnwheel-data tests, the fixtures
// beside the tests, and the tool and gpsbabel run as programs.
#pragma once

#include "app/system_state.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "program_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

inline std::string FixturePath(const std::string& name) {
    return std::string(TARNWHEEL_SOURCE_DIR) + "/tests/data_tool/fixtures/" + name;
}

// Where the loaded waypoint table holds the name, or -1.
inline int IndexOf(const wchar_t* name) {
    for (int i = 0; i < WaypointTable.count; ++i) {
        if (std::wcscmp(WaypointTable.name[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

// The loaded zone of the name, or null.
inline const ZoneRecord* Zone(const wchar_t* name) {
    for (int i = 0; i < ZoneTable.count; ++i) {
        if (std::wcscmp(ZoneTable.zone[i].name, name) == 0) {
            return &ZoneTable.zone[i];
        }
    }
    return nullptr;
}

// The text with its first line beginning "start" replaced by line, or with
// that line dropped when line is empty.
inline std::string Changed(std::string text, const std::string& start, const std::string& line) {
    const std::size_t at = text.find("\n" + start) + 1;
    const std::size_t end = text.find('\n', at);
    return line.empty() ? text.erase(at, end + 1 - at) : text.replace(at, end - at, line);
}

// A square zone of the given size in degrees with its south-west corner
// at the point, in OpenAir records, its corners to the whole second.
inline std::string SquareZone(const std::string& name, double south, double west, double size,
                              const std::string& floor = "SFC",
                              const std::string& ceiling = "3000ft",
                              const std::string& zoneClass = "D") {
    auto position = [](double latitude, double longitude) {
        char text[64];
        const auto dms = [](double value, int* d, int* m, int* s) {
            const long seconds = std::lround(value * 3600.0);
            *d = static_cast<int>(seconds / 3600);
            *m = static_cast<int>(seconds / 60 % 60);
            *s = static_cast<int>(seconds % 60);
        };
        int d1, m1, s1, d2, m2, s2;
        dms(latitude, &d1, &m1, &s1);
        dms(longitude, &d2, &m2, &s2);
        std::snprintf(text, sizeof text, "%02d:%02d:%02d N %03d:%02d:%02d E", d1, m1, s1, d2, m2,
                      s2);
        return std::string(text);
    };
    return "AC " + zoneClass + "\nAN " + name + "\nAL " + floor + "\nAH " + ceiling + "\nDP " +
           position(south, west) + "\nDP " + position(south + size, west) + "\nDP " +
           position(south + size, west + size) + "\nDP " + position(south, west + size) + "\n";
}

// Report lines, each ended by a line feed, as one text.
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

// A report's summary and change lines and its error, as one text.
inline std::string Listed(const ToolReport& report) {
    return Joined(report.summaries) + Joined(report.warnings) + Joined(report.changes) +
           report.error;
}

struct ProgramOutput {
    int exitCode;
    std::string output; // standard output and standard error
};

// Runs a shell command line and collects what it prints.
inline ProgramOutput RunCommand(const std::string& command) {
    ProgramOutput result{-1, ""};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline ProgramOutput RunDataTool(const std::string& arguments) {
    return RunCommand(std::string(DATA_TOOL_EXECUTABLE) + " " + arguments);
}

class DataToolDirectory : public testing::Test {
  protected:
    void SetUp() override {
        ResetSystemState();
        char pattern[] = "/tmp/tarnwheel-data-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::string error;
        ASSERT_TRUE(UseProgramDirectory(directory, &error)) << error;
    }
    void TearDown() override {
        ResetSystemState();
        std::filesystem::remove_all(directory);
    }

    std::string PathOf(const std::string& name) const { return directory + "/" + name; }
    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream(PathOf(name), std::ios::binary) << contents;
    }
    std::string Read(const std::string& name) const {
        std::string contents;
        ReadWholeFile(PathOf(name), &contents);
        return contents;
    }
    // The names in the directory (or one below it).
    std::vector<std::string> Names(const std::string& below = "") const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(below.empty() ? directory : PathOf(below))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string directory;
};
