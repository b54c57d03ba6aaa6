// A fresh temporary directory for each test, removed after it, and the few
// file reads and writes the platform tests make in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

class TempDirectory : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnwheel-platform-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        directory += '/';
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string Path(const std::string& name) const { return directory + name; }
    void WriteFile(const std::string& name, const std::string& contents) const {
        std::ofstream(Path(name), std::ios::binary) << contents;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    mode_t ModeOf(const std::string& name) const {
        struct stat info {};
        EXPECT_EQ(stat(Path(name).c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    // Every name in the directory, to see that no temporary file stays.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string directory; // with a trailing '/'
};
