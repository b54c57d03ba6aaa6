// A full disk under the program directory: a small tmpfs, mounted by the
// test (as root; skipped where mounting is not allowed) and filled. The
// status file keeps its previous bytes, and the logbook and raw-data files
// gain whole lines or nothing.
#include "app/main_window.h"
#include "app/program_directory.h"
#include "app/system_state.h"
#include "flightlog/airborne.h"
#include "flightlog/raw_data.h"
#include "flightlog/takeoff_landing.h"
#include "gps/gga_fix.h"
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "platform/win_crt.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

class FullDisk : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
        char pattern[] = "/tmp/full-disk-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        if (mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            rmdir(directory.c_str());
            directory.clear();
            GTEST_SKIP() << "no tmpfs could be mounted";
        }
        directory += '/';
        ResetSystemState();
        wchar_t module[512];
        ASSERT_TRUE(PlatformPathFromPosix((directory + "tarnwheel").c_str(), module, 512));
        ASSERT_TRUE(GetProgramDirectory(module));
    }
    void TearDown() override {
        ResetSystemState();
        if (!directory.empty()) {
            umount2(directory.c_str(), MNT_DETACH);
            rmdir(directory.c_str());
        }
    }

    void WriteFile(const std::string& name, const std::string& contents) const {
        std::ofstream(directory + name, std::ios::binary) << contents;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(directory + name, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }
    // Writes into filler until not one more byte fits.
    void FillTheDisk() const {
        const int fd = open((directory + "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, "x", 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
    }
    // The end of a run in flight: a logbook entry, a raw-data record and
    // the status file of a newly chosen route.
    static void WriteEverything() {
        Airborne = true;
        GgaFix.timeOfDay = 10 * 3600 + 5 * 60;
        WriteLogbookEntry();
        AppendRawData(L"$GPGGA,100500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
        const wchar_t route[] = L"\\flight\\B2.txt";
        std::wmemcpy(ActiveRoute.fileName, route, sizeof route / sizeof route[0]);
        ActiveRoute.nextPoint = 1;
        ActiveRoute.active = true;
        RouteStatusTaken = true;
        WriteStatusFile();
    }

    std::string directory;
};

TEST_F(FullDisk, FilesKeepTheirBytesOrGainWholeLines) {
    const std::string status = "Route\n\\flight\\B1.txt\nNext wpt\n2\n";
    // Each file ends a few bytes short of a page, so an append begins to fit
    // and then meets the full disk.
    const std::string logbook = std::string(4096 - 5 - 1, 'L') + "\n";
    const std::string rawData = std::string(4096 - 7 - 1, 'R') + "\n";
    WriteFile("status.txt", status);
    WriteFile("logbook.txt", logbook);
    WriteFile("raw-data.txt", rawData);
    FillTheDisk();

    WriteEverything();
    EXPECT_EQ(ReadFile("status.txt"), status);
    EXPECT_EQ(ReadFile("logbook.txt"), logbook);
    EXPECT_EQ(ReadFile("raw-data.txt"), rawData);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"filler", "logbook.txt", "raw-data.txt", "status.txt"}));

    // Room again: the same writes arrive whole.
    std::filesystem::remove(directory + "filler");
    WriteEverything();
    EXPECT_EQ(ReadFile("status.txt"), "Route\n\\flight\\B2.txt\nNext wpt\n1\n");
    EXPECT_EQ(ReadFile("logbook.txt"), logbook + "Start 10 5\n");
    EXPECT_EQ(ReadFile("raw-data.txt"),
              rawData + "$GPGGA,100500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n");
}

} // namespace
