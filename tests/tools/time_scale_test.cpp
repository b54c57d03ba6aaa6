// The platform's time scale, as the demo and the tests set it: the serial
// read time-outs run that many times faster, never below a millisecond.
#include "platform/serial_device.h"
#include "platform/time_scale.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ScaledSerialReads : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gps.IsOpen());
        char pattern[] = "/tmp/time-scale-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::filesystem::create_symlink(gps.SlavePath(), directory + "/COM6");
        port = OpenComDevice(L"COM6:", directory.c_str());
        ASSERT_TRUE(IsComDeviceHandle(port));
        DCB settings{};
        settings.DCBlength = sizeof(DCB);
        settings.BaudRate = 4800;
        settings.ByteSize = 8;
        ASSERT_TRUE(ComDeviceSetState(port, &settings));
        // The system's time-outs: 20 ms between bytes, 1 ms per byte + 1 ms.
        COMMTIMEOUTS timeouts{20, 1, 1, 1, 10};
        ASSERT_TRUE(ComDeviceSetTimeouts(port, &timeouts));
    }
    void TearDown() override {
        SetPlatformTimeScale(1.0);
        if (IsComDeviceHandle(port)) {
            ComDeviceClose(port);
        }
        std::filesystem::remove_all(directory);
    }

    // Milliseconds one read of that many bytes (at most 1024) takes, and
    // what it got.
    double TimedRead(std::string* got, DWORD bytes = 1024) {
        char buffer[1024];
        DWORD count = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(ComDeviceRead(port, buffer, bytes, &count));
        got->assign(buffer, count);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    PseudoTerminal gps;
    std::string directory;
    HANDLE port = INVALID_HANDLE_VALUE;
};

// Time-outs only ever run late on a busy machine, never early: each bound
// that tells a scaled time-out from an unscaled one sits far from both.
TEST_F(ScaledSerialReads, TotalTimeOutIsDividedByTheScale) {
    std::string got;
    SetPlatformTimeScale(10.0);
    const double scaled = TimedRead(&got);
    EXPECT_GE(scaled, 1025.0 / 10 * 0.9);
    EXPECT_LT(scaled, 1025.0 * 0.9); // the unscaled time-out would take this long
    SetPlatformTimeScale(1.0);
    const double real = TimedRead(&got);
    EXPECT_GE(real, 1025.0 * 0.9);
    EXPECT_EQ(got, "");
}

TEST_F(ScaledSerialReads, IntervalTimeOutIsDividedByTheScale) {
    // 2 s between bytes and no total time-out; each read asks for the
    // two pieces' 14 bytes, so it ends when both are in or the interval
    // passes after the last byte.
    COMMTIMEOUTS timeouts{2000, 0, 0, 1, 10};
    ASSERT_TRUE(ComDeviceSetTimeouts(port, &timeouts));
    char buffer[14];
    DWORD count = 0;

    // In real time a pause of a tenth of a second between the pieces is
    // well inside the interval: one read gets both.
    SetPlatformTimeScale(1.0);
    std::thread sender([this] {
        EXPECT_TRUE(gps.Send("$GPGGA,"));
        std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(gps.Send("123519,"));
    });
    EXPECT_TRUE(ComDeviceRead(port, buffer, sizeof buffer, &count));
    sender.join();
    EXPECT_EQ(std::string(buffer, count), "$GPGGA,123519,");

    // A hundred times faster the interval is 20 ms: the read ends after
    // the first piece on its own, long before the real interval; the second
    // piece is sent only then, and the next read gets it.
    SetPlatformTimeScale(100.0);
    ASSERT_TRUE(gps.Send("$GPGGA,"));
    std::string first;
    const double elapsed = TimedRead(&first, sizeof buffer);
    EXPECT_EQ(first, "$GPGGA,");
    EXPECT_LT(elapsed, 2000.0 * 0.9);
    ASSERT_TRUE(gps.Send("123519,"));
    EXPECT_TRUE(ComDeviceRead(port, buffer, sizeof buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "123519,");
}

TEST(PlatformTimeScale, OnlyAFinitePositiveScaleIsTaken) {
    for (const double k : {0.0, -2.0, std::nan(""), HUGE_VAL}) {
        SetPlatformTimeScale(5.0);
        SetPlatformTimeScale(k);
        EXPECT_EQ(PlatformTimeScale(), 1.0) << k;
    }
    SetPlatformTimeScale(0.5);
    EXPECT_EQ(PlatformTimeScale(), 0.5);
    SetPlatformTimeScale(1.0);
}

} // namespace
