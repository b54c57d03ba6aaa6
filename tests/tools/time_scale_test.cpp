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

    // Milliseconds one read of 1024 bytes takes, and what it got.
    double TimedRead(std::string* got) {
        char buffer[1024];
        DWORD count = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(ComDeviceRead(port, buffer, sizeof buffer, &count));
        got->assign(buffer, count);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

    PseudoTerminal gps;
    std::string directory;
    HANDLE port = INVALID_HANDLE_VALUE;
};

TEST_F(ScaledSerialReads, TotalTimeOutIsDividedByTheScale) {
    std::string got;
    SetPlatformTimeScale(10.0);
    const double scaled = TimedRead(&got);
    EXPECT_GE(scaled, 1025.0 / 10 * 0.9);
    EXPECT_LT(scaled, 1025.0 / 10 + 200);
    SetPlatformTimeScale(1.0);
    const double real = TimedRead(&got);
    EXPECT_GE(real, 1025.0 * 0.9);
    EXPECT_EQ(got, "");
}

TEST_F(ScaledSerialReads, IntervalTimeOutIsDividedByTheScale) {
    // Two pieces 6 ms apart: one read at real time (20 ms between bytes),
    // two reads at twenty times the pace (1 ms).
    for (const double scale : {1.0, 20.0}) {
        SCOPED_TRACE(scale);
        SetPlatformTimeScale(scale);
        std::thread receiver([this] {
            EXPECT_TRUE(gps.Send("$GPGGA,"));
            std::this_thread::sleep_for(6ms);
            EXPECT_TRUE(gps.Send("123519,"));
        });
        std::string first;
        std::string second;
        TimedRead(&first);
        receiver.join();
        if (scale == 1.0) {
            EXPECT_EQ(first, "$GPGGA,123519,");
        } else {
            EXPECT_EQ(first, "$GPGGA,");
            TimedRead(&second);
            EXPECT_EQ(second, "123519,");
        }
    }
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
