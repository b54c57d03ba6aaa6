// init lays out a new program directory whole or, when a write fails on
// the way, takes back what it wrote: the directory stays as it was and init
// can be run again.
#include "directory_init.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(DirectoryInit, AWriteThatFailsOnTheWayLeavesTheDirectoryAsItWas) {
    char pattern[] = "/tmp/tarnwheel-init-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    const ToolCommands commands{"tarnwheel-data", "tarnwheel-gps"};
    // Files may grow to 400 bytes, as on a disk that fills: port.txt fits,
    // waypoints.txt does not.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 400;
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const ToolReport failed = InitDirectory(directory, "/bin/true", commands);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("waypoints.txt"), std::string::npos) << failed.error;
    EXPECT_NE(failed.error.find("init changed nothing"), std::string::npos) << failed.error;
    EXPECT_TRUE(fs::is_empty(directory));

    const ToolReport again = InitDirectory(directory, "/bin/true", commands);
    EXPECT_TRUE(again.ok) << again.error;
    for (const char* name : {"port.txt", "waypoints.txt", "zones.txt", "tarnwheel"}) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(directory + "/" + name))) << name;
    }
    fs::remove_all(directory);
}

} // namespace
