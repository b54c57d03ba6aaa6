// Playing a recording back: its cut into bursts, and the order and pace in
// which the bytes come out of the line.
#include "line_pace.h"
#include "replay.h"
#include "stop_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Burst> BurstsOf(const std::string& text) {
    std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    std::vector<Burst> bursts;
    {
        BurstReader reader(file);
        Burst burst;
        while (reader.Next(&burst)) {
            bursts.push_back(burst);
        }
    }
    std::fclose(file);
    return bursts;
}

TEST(ReplayBursts, BeginAtEveryGgaSentenceOfAnyTalkerWithoutTheHeader) {
    const std::string recording = "# capture header\n"
                                  "$GPRMC,125106,A,...*00\r\n"
                                  "$GPGGA,125108,3727.6780,N*00\r\n"
                                  "$GPGSA,A,3*00\r\n"
                                  "\x01\xff garbage\n"
                                  "$GNGGA,125110.00,3727.6790,N*00\n"
                                  "$GLGGA,125110.00,3727.6790,N*00\n"
                                  "$GNRMC,125110.00*00";
    const std::vector<Burst> bursts = BurstsOf(recording);
    ASSERT_EQ(bursts.size(), 4u);
    EXPECT_EQ(bursts[0].text, "$GPRMC,125106,A,...*00\r\n");
    EXPECT_EQ(bursts[0].timeOfDay, -1);
    EXPECT_EQ(bursts[1].text,
              "$GPGGA,125108,3727.6780,N*00\r\n$GPGSA,A,3*00\r\n\x01\xff garbage\n");
    EXPECT_EQ(bursts[1].timeOfDay, 12 * 3600 + 51 * 60 + 8);
    EXPECT_EQ(bursts[2].text, "$GNGGA,125110.00,3727.6790,N*00\n");
    EXPECT_EQ(bursts[3].text, "$GLGGA,125110.00,3727.6790,N*00\n$GNRMC,125110.00*00");
    EXPECT_EQ(bursts[3].timeOfDay, 12 * 3600 + 51 * 60 + 10);

    const std::vector<Burst> withoutGga = BurstsOf("$GPRMC,1*00\n$GPVTG,2*00\n");
    ASSERT_EQ(withoutGga.size(), 1u);
    EXPECT_EQ(withoutGga[0].text, "$GPRMC,1*00\n$GPVTG,2*00\n");
}

// The running program's raw-data.txt grows while it is replayed (it records
// what the replay sends): only the bytes it held when it was opened are
// played, also when they end inside a line that the program completes
// later.
TEST(ReplayBursts, AGrowingRecordingIsReadToItsSizeWhenOpened) {
    const std::string first = "$GPGGA,125108,3727.6780,N*00\r\n$GPGSA,A,3*00\r\n";
    const std::string second = "$GPGGA,125109,3727.6790,N*00\r\n";
    struct Case {
        const char* name;
        std::string atOpen;
        std::string grown;
    };
    const Case cases[] = {
        {"ends at a line end", first, second},
        {"ends inside a line", first + second.substr(0, 10), second.substr(10) + second},
        {"ends inside the first line", first.substr(0, 10), first.substr(10) + second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char path[] = "/tmp/tarnwheel-replay-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.atOpen.data(), c.atOpen.size()),
                  static_cast<ssize_t>(c.atOpen.size()));
        std::FILE* file = std::fopen(path, "rb");
        ASSERT_NE(file, nullptr);
        const long long size = SizeWhenOpened(file);
        EXPECT_EQ(size, static_cast<long long>(c.atOpen.size()));
        ASSERT_EQ(write(fd, c.grown.data(), c.grown.size()), static_cast<ssize_t>(c.grown.size()));
        std::string played;
        {
            BurstReader reader(file, size);
            Burst burst;
            while (reader.Next(&burst)) {
                played += burst.text;
            }
        }
        std::fclose(file);
        close(fd);
        unlink(path);
        EXPECT_EQ(played, c.atOpen);
    }
}

TEST(ReplayBursts, GapsFollowTheTimeFields) {
    struct Case {
        int previous, next, seconds;
    };
    const Case cases[] = {
        {45319, 45320, 1},
        {45319, 45321, 2},
        {45319, 45319, 0}, // two talkers in one second
        {86399, 0, 1},     // midnight
        {45319, 45310, 1}, // a step back
        {225, 86392, 1},   // a clock not yet set jumps by most of a day
        {45319, 45319 + 3601, 1},
        {-1, 45319, 1},
        {45319, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecondsBetween(c.previous, c.next), c.seconds) << c.previous << " " << c.next;
    }
}

struct Arrival {
    double seconds; // since the replay began
    std::string bytes;
};

class ReplayPace : public testing::Test {
  protected:
    void SetUp() override {
        ClearStopRequest();
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    }
    void TearDown() override {
        for (int fd : ends) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // Replays the recording into the pipe and collects what comes out of it,
    // with the time of each piece.
    std::vector<Arrival> Play(const std::string& recording, const ReplayOptions& options) {
        std::vector<Arrival> arrivals;
        const Clock::time_point start = Clock::now();
        std::thread reader([&] {
            char buffer[4096];
            for (;;) {
                const ssize_t got = read(ends[0], buffer, sizeof buffer);
                if (got <= 0) {
                    return;
                }
                const double at = std::chrono::duration<double>(Clock::now() - start).count();
                arrivals.push_back({at, std::string(buffer, static_cast<std::size_t>(got))});
            }
        });
        std::FILE* file = fmemopen(const_cast<char*>(recording.data()), recording.size(), "rb");
        LineWriter writer(ends[1], 115200, options.timeScale);
        EXPECT_TRUE(Replay(file, writer, options, nullptr));
        std::fclose(file);
        close(ends[1]);
        ends[1] = -1;
        reader.join();
        return arrivals;
    }

    int ends[2] = {-1, -1};
};

// Bytes are never sent before they are due, but a busy machine may send
// them late: the time a piece is due (less a rounding allowance), and how
// late it may come.
double DueAt(double seconds) {
    return seconds - 0.001;
}
constexpr double LateMargin = 0.5;

// The time of the piece that brought the burst's first byte.
double ArrivalOf(const std::vector<Arrival>& arrivals, const std::string& all,
                 const std::string& burst) {
    const std::size_t offset = all.find(burst);
    std::size_t seen = 0;
    for (const Arrival& arrival : arrivals) {
        seen += arrival.bytes.size();
        if (seen > offset) {
            return arrival.seconds;
        }
    }
    return -1.0;
}

TEST_F(ReplayPace, KeepsTheOrderAndThePaceOfTheTimeFields) {
    const std::string recording = "# header\n"
                                  "$GPGGA,120000.00,A*00\r\n$GPRMC,120000.00,B*00\r\n"
                                  "$GPGGA,120001.00,C*00\r\n"
                                  "$GPGGA,120004.00,D*00\r\n$GPGSV,E*00\r\n"
                                  "$GPGGA,120005.00,F*00\r\n";
    ReplayOptions options;
    options.timeScale = 5.0;
    const std::vector<Arrival> arrivals = Play(recording, options);
    std::string all;
    for (const Arrival& arrival : arrivals) {
        all += arrival.bytes;
    }
    EXPECT_EQ(all, recording.substr(recording.find('$')));
    // At five times the pace the bursts are due 0.2, 0.8 and 1.0 s after
    // the start. Nothing is sent before it is due; on a busy machine it may
    // come late, so the upper bounds leave half a second (the unscaled pace
    // would take 1, 4 and 5 s).
    const double c = ArrivalOf(arrivals, all, "$GPGGA,120001");
    const double d = ArrivalOf(arrivals, all, "$GPGGA,120004");
    const double f = ArrivalOf(arrivals, all, "$GPGGA,120005");
    EXPECT_GE(c, DueAt(0.2));
    EXPECT_GE(d, DueAt(0.8));
    EXPECT_GE(f, DueAt(1.0));
    EXPECT_LT(c, 0.2 + LateMargin);
    EXPECT_LT(d, 0.8 + LateMargin);
    EXPECT_LT(f, 1.0 + LateMargin);
}

TEST_F(ReplayPace, OneBurstASecondWhenAsked) {
    const std::string recording = "$GPGGA,120000.00,A*00\r\n$GPGGA,120010.00,B*00\r\n"
                                  "$GPGGA,120500.00,C*00\r\n";
    ReplayOptions options;
    options.timeScale = 5.0;
    options.paceBySecond = true;
    const std::vector<Arrival> arrivals = Play(recording, options);
    std::string all;
    for (const Arrival& arrival : arrivals) {
        all += arrival.bytes;
    }
    EXPECT_EQ(all, recording);
    // Due 0.2 and 0.4 s after the start, whatever the time fields say.
    const double b = ArrivalOf(arrivals, all, "$GPGGA,120010");
    const double c = ArrivalOf(arrivals, all, "$GPGGA,120500");
    EXPECT_GE(b, DueAt(0.2));
    EXPECT_GE(c, DueAt(0.4));
    EXPECT_LT(b, 0.2 + LateMargin);
    EXPECT_LT(c, 0.4 + LateMargin);
}

TEST_F(ReplayPace, BytesOfABurstFollowTheLinesPace) {
    // 4800 bytes at 4800 baud take ten seconds; at ten times the pace one
    // second, and no byte goes out before its time on the line: the first
    // ones arrive long before the last are due.
    const std::string burst = "$GPGGA," + std::string(4790, 'x') + "\r\n";
    std::vector<Arrival> arrivals;
    const Clock::time_point start = Clock::now();
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(ends[0], buffer, sizeof buffer);
            if (got <= 0) {
                return;
            }
            arrivals.push_back({std::chrono::duration<double>(Clock::now() - start).count(),
                                std::string(buffer, static_cast<std::size_t>(got))});
        }
    });
    LineWriter writer(ends[1], 4800, 10.0);
    EXPECT_TRUE(writer.Send(burst));
    const double sent = std::chrono::duration<double>(Clock::now() - start).count();
    close(ends[1]);
    ends[1] = -1;
    reader.join();
    EXPECT_GE(sent, DueAt(1.0));
    EXPECT_LT(sent, 1.0 + LateMargin);
    ASSERT_FALSE(arrivals.empty());
    EXPECT_LT(arrivals.front().seconds, 1.0 - LateMargin);
    const double secondsPerByte = 10.0 / 4800 / 10.0;
    std::string all;
    for (const Arrival& arrival : arrivals) {
        all += arrival.bytes;
        // Read only after it was written, so never more than the line's
        // pace allows by then (the writer started after the clock did).
        EXPECT_LE(static_cast<double>(all.size()), arrival.seconds / secondsPerByte + 1.0)
            << arrival.seconds;
    }
    EXPECT_EQ(all, burst);
}

TEST(LineAtOnce, EachBurstGoesOutInOneWrite) {
    // A packet socket keeps each write apart, so one read returns what one
    // write sent: at once, the whole burst; at the line's pace, a piece.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    const std::string burst =
        "$GPGGA,120000.00,4700.000,N,00800.000,E,1,08,1.0,500.0,M,48.0,M,,*00\r\n"
        "$GPRMC,120000.00,A,4700.000,N,00800.000,E,0.0,0.0,221226,,,A*00\r\n";
    for (const bool atOnce : {true, false}) {
        LineWriter writer(pair[1], 4800, 1000.0, atOnce);
        std::thread sender([&] { EXPECT_TRUE(writer.Send(burst)); });
        char buffer[4096];
        const ssize_t got = read(pair[0], buffer, sizeof buffer);
        sender.join();
        ASSERT_GT(got, 0);
        if (atOnce) {
            EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), burst);
        } else {
            EXPECT_LT(static_cast<std::size_t>(got), burst.size());
            pollfd waiting{pair[0], POLLIN, 0};
            while (poll(&waiting, 1, 0) > 0 && read(pair[0], buffer, sizeof buffer) > 0) {
            }
        }
    }
    close(pair[0]);
    close(pair[1]);
}

} // namespace
