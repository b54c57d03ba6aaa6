// What the flight log costs the disk: every logbook line and raw data
// record reaches its file in one write; a logbook line is synced to the
// disk with its directory before the call returns, a raw data record is not.
#include "flightlog/flightlog_fixture.h"
#include "support/write_calls.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The paths that fsync was called on, in order.
std::vector<std::string> SyncedPaths;

} // namespace

// Stands in for the C library's fsync in this test program, noting the file
// of each call before passing it on.
extern "C" int fsync(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    SyncedPaths.emplace_back(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

class RecordWrites : public FlightlogFixture {
  protected:
    void SetUp() override {
        FlightlogFixture::SetUp();
        if (WriteCalls() < 0) {
            GTEST_SKIP() << "the kernel does not count a thread's write calls";
        }
        SyncedPaths.clear();
        directory = backend.ProgramDir();
        if (directory.size() > 1 && directory.back() == '/') {
            directory.pop_back();
        }
    }
    std::string directory;
};

TEST_F(RecordWrites, EveryAppendIsOneWriteOfExactlyItsText) {
    // A whole read of received text, and one with bytes beyond ASCII (each
    // byte of a read is the character of the same value).
    std::wstring longText;
    for (int i = 0; longText.size() < 1023; ++i) {
        longText += L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    }
    longText.resize(1023);
    struct Case {
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {longText, std::string(longText.begin(), longText.end()) + "\n"},
        {L"$GPGGA,\u00e9\u00ff\x7f,cut", "$GPGGA,\xc3\xa9\xc3\xbf\x7f,cut\n"},
        {L"", "\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        const long before = WriteCalls();
        AppendRawData(c.text.c_str());
        EXPECT_EQ(WriteCalls() - before, 1);
        expected += c.bytes;
    }
    EXPECT_EQ(backend.ReadProgramFile("raw-data.txt"), expected);

    Airborne = true;
    GgaFix.timeOfDay = 9 * 3600 + 5 * 60 + 41;
    const long before = WriteCalls();
    WriteLogbookEntry();
    EXPECT_EQ(WriteCalls() - before, 1);
    EXPECT_EQ(backend.ReadProgramFile("logbook.txt"), "Start 9 5\n");
}

TEST_F(RecordWrites, LogbookLineIsSyncedWithItsDirectoryRawDataIsNot) {
    AppendRawData(L"$GPGGA,123519");
    EXPECT_TRUE(SyncedPaths.empty());

    Airborne = false;
    GgaFix.timeOfDay = 10 * 3600 + 30 * 60;
    WriteLogbookEntry();
    EXPECT_EQ(SyncedPaths, (std::vector<std::string>{directory + "/logbook.txt", directory}));
    EXPECT_EQ(backend.ReadProgramFile("logbook.txt"), "Landing 10 30\n");
}

} // namespace
