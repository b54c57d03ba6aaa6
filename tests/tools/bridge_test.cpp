// The bridge for real receivers: only sound GGA and RMC sentences go
// through, as $GPGGA and $GPRMC with a fresh checksum, at most one burst a
// second, and the system reads the capture's positions from them.
#include "bridge.h"
#include "bridge_run.h"
#include "sentences.h"

#include "app/system_state.h"
#include "gps/gga_fix.h"
#include "support/nmea_captures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> Bridged(const std::string& received, std::size_t pieceSize) {
    GgaBridge bridge;
    std::vector<std::string> forwarded;
    for (std::size_t at = 0; at < received.size(); at += pieceSize) {
        bridge.Feed(std::string_view(received).substr(at, pieceSize), &forwarded);
    }
    return forwarded;
}

std::string Sentence(const std::string& body) {
    return FinishSentence(body);
}

TEST(GgaBridge, PassesGgaOfEveryTalkerAsGpAndDropsTheRest) {
    const std::string gn = "GNGGA,135651.997,5543.0328,N,03724.7198,E,1,06,01.8,165.6,M,14.6,M,,";
    const std::string gp = "GPGGA,030719.000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,";
    const std::string gl =
        "GLGGA,020935.000,4404.1351,N,12118.8556,W,1,02,0.9,1123.9,M,-19.6,M,,0000";
    std::string lfOnly = Sentence(gl);
    lfOnly.erase(lfOnly.size() - 2, 1); // LF alone
    const std::string received = "$GNRMC,135651.997,A,5543.0328,N*79\r\n" + Sentence(gn) +
                                 "$PORZD,A,024.2*38\r\n" + Sentence(gp) + lfOnly +
                                 "$GPGSV,3,1,12*00\r\n";
    const std::vector<std::string> expected = {Sentence("GP" + gn.substr(2)), Sentence(gp),
                                               Sentence("GP" + gl.substr(2))};
    // Whatever pieces the bytes arrive in.
    for (const std::size_t piece : {received.size(), std::size_t{1}, std::size_t{7}}) {
        EXPECT_EQ(Bridged(received, piece), expected) << "pieces of " << piece;
    }
}

// Only whole sentences go through: printable ASCII, every field of the
// kind, the checksum right and nothing after it. Those that are not carry a
// matching checksum here unless the case is about the checksum.
TEST(GgaBridge, SentencesThatAreNotWholeAreDropped) {
    const std::string body = "GPGGA,030130.00,2638.1728,N,08011.3893,W,1,06,1.5,00016,M,-0028,M,,";
    const std::string rmc = "GPRMC,030130.00,A,2638.1728,N,08011.3893,W,0.0,0.0,120419,,";
    std::string wrongChecksum = Sentence(body);
    wrongChecksum[wrongChecksum.size() - 3] ^= 1;
    std::string withNul = body;
    withNul[20] = '\0';
    const auto after = [&](const char* text) {
        return Sentence(body).insert(Sentence(body).size() - 2, text);
    };
    // Whole, they pass.
    EXPECT_EQ(Bridged(Sentence(body) + Sentence(rmc), 1),
              (std::vector<std::string>{Sentence(body), Sentence(rmc)}));
    const std::string cases[] = {
        wrongChecksum,
        "$" + body + "\r\n",                                   // no checksum at all
        "$GPGGA,030130$GPGLL,2638.1728,N,08011.3893,W*41\r\n", // cut off by the next sentence
        "$" + body + "*5\r\n",                                 // one hex digit
        "$" + body + std::string(200, '0') + "*00\r\n",        // longer than any sentence
        "$GPGGA,235955.00,0000.0000,N,*1E*1E\r\n",
        after("00"),                                                // text after the checksum
        after(" "),                                                 // even a space
        Sentence(withNul),                                          // NUL
        Sentence(body.substr(0, 20) + "\x07" + body.substr(20)),    // a control byte
        Sentence(body.substr(0, 20) + "\x1b[2J" + body.substr(20)), // an escape sequence
        Sentence(body.substr(0, 20) + "\xb0" + body.substr(20)),    // beyond ASCII
        Sentence("GPGGA,030130.00"),                                // cut after its time field
        "$GPGGA,*7A\r\n",                                           // no field at all
        Sentence(body.substr(0, body.size() - 1)),                  // one field short
        Sentence(body + ",0"),                                      // one field too many
        Sentence(rmc.substr(0, rmc.size() - 1)),                    // an RMC one field short
        Sentence(rmc + ",A,V,X"),                                   // an RMC three fields over
    };
    for (const std::string& received : cases) {
        GgaBridge bridge;
        std::vector<std::string> forwarded;
        bridge.Feed(received, &forwarded);
        EXPECT_TRUE(forwarded.empty()) << received;
        EXPECT_EQ(bridge.Damaged(), 1) << received;
    }
}

TEST(GgaBridge, RunsFromInputToOutputUntilTheInputEndsAndSendsTheLastFixInOneWrite) {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string rmcBody = "GNRMC,135651.997,A,5543.0328,N,03724.7198,E,0.2,61.4,230394,,,A";
    const std::string olderGga =
        Sentence("GNGGA,135650.997,5543.0327,N,03724.7198,E,1,06,01.8,165.6,M,14.6,M,,");
    const std::string ggaBody =
        "GNGGA,135651.997,5543.0328,N,03724.7198,E,1,06,01.8,165.6,M,14.6,M,,";
    // RMC first, as many receivers send it; the older GGA of the same second
    // is replaced by the newer one.
    const std::string received = "$GNRMC,1*00\r\n" + olderGga + Sentence(rmcBody) +
                                 "$GNGSV,1,1,00*00\r\n" + Sentence(ggaBody);
    ASSERT_EQ(write(input[1], received.data(), received.size()),
              static_cast<ssize_t>(received.size()));
    close(input[1]);
    std::string error;
    EXPECT_TRUE(RunBridge(input[0], output[1], BridgeOptions{}, nullptr, &error)) << error;
    close(input[0]);
    close(output[1]);
    char buffer[1024];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    char more = 0;
    EXPECT_EQ(read(output[0], &more, 1), 0) << "more than one write";
    close(output[0]);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              Sentence("GP" + ggaBody.substr(2)) + Sentence("GP" + rmcBody.substr(2)));
}

TEST(GgaBridge, PassesSoundRmcSentencesOfEveryTalkerAsGp) {
    const std::string body = "GNRMC,003958.00,A,4552.65403,S,17030.00672,E,0.020,,120419,,,A,V";
    std::string damaged = Sentence(body);
    damaged[10] = '7';
    std::vector<std::string> forwarded;
    GgaBridge bridge;
    bridge.Feed(Sentence(body) + damaged + "$GNRMC,003958.00,A*00\r\n", &forwarded);
    EXPECT_EQ(forwarded, std::vector<std::string>{Sentence("GP" + body.substr(2))});
    EXPECT_EQ(bridge.Damaged(), 2);
}

TEST(FixTime, GgaAndRmcOfOneFixCompareEqual) {
    struct Case {
        const char* sentence;
        const char* time;
    };
    const Case cases[] = {
        {"$GPGGA,123519,4807.038,N*00", "123519"},
        {"$GPRMC,123519.00,A*00", "123519"},
        {"$GNGGA,123519.000,4807.038,N*00", "123519"},
        {"$GPGGA,123519.50,4807.038,N*00", "123519.5"},
        {"$GPRMC,123519.5*00\r\n", "123519.5"},
        {"$GPGGA,,,,*00", ""},
        {"$GPGGA", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FixTime(c.sentence), c.time) << c.sentence;
    }
}

// The pairing on a clock of sixteenths of a second, exact in binary: each
// script lists what the receiver sent at which tick; the bridge is asked for
// a burst at every tick, after that tick's sentences.
struct Sent {
    int tick;
    std::string sentence;
};
struct Taken {
    int tick;
    std::string burst;
    bool operator==(const Taken&) const = default;
};
void PrintTo(const Taken& taken, std::ostream* out) {
    *out << "tick " << taken.tick << ": " << taken.burst;
}

std::vector<Taken> Pair(const std::vector<Sent>& script, int lastTick) {
    BurstPairing pairing(1.0);
    std::vector<Taken> taken;
    std::size_t next = 0;
    for (int tick = 0; tick <= lastTick; ++tick) {
        const double now = tick / 16.0;
        for (; next < script.size() && script[next].tick == tick; ++next) {
            pairing.Receive(script[next].sentence, now);
        }
        std::string burst;
        if (pairing.TakeBurst(now, &burst)) {
            taken.push_back({tick, burst});
        }
    }
    return taken;
}

std::string Gga(int second, int tenth = 0) {
    char body[96];
    std::snprintf(body, sizeof body,
                  "GPGGA,1200%02d.%d0,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,", second, tenth);
    return Sentence(body);
}

std::string Rmc(int second, int tenth = 0) {
    char body[96];
    std::snprintf(body, sizeof body,
                  "GPRMC,1200%02d.%d,A,4807.038,N,01131.000,E,022.4,084.4,230394,,", second, tenth);
    return Sentence(body);
}

TEST(BurstPairing, OneBurstASecondOfTheNewestGgaAndItsRmc) {
    struct Case {
        const char* name;
        std::vector<Sent> script;
        int lastTick;
        std::vector<Taken> expected;
    };
    std::vector<Sent> tenHertz;
    for (int tenth = 0; tenth < 20; ++tenth) {
        // Ten GGA a second, each followed by its RMC one tick later.
        const int tick = tenth * 16 / 10;
        tenHertz.push_back({tick, Gga(tenth / 10, tenth % 10)});
        tenHertz.push_back({tick + 1, Rmc(tenth / 10, tenth % 10)});
    }
    const Case cases[] = {
        {"GGA first, RMC later in the same second",
         {{0, Gga(0)}, {11, Rmc(0)}, {16, Gga(1)}, {27, Rmc(1)}, {32, Gga(2)}, {43, Rmc(2)}},
         48,
         // Nothing tells yet that the receiver sends RMC: the first GGA goes alone.
         {{0, Gga(0)}, {27, Gga(1) + Rmc(1)}, {43, Gga(2) + Rmc(2)}}},
        {"RMC first",
         {{0, Rmc(0)}, {5, Gga(0)}, {16, Rmc(1)}, {21, Gga(1)}, {32, Rmc(2)}, {37, Gga(2)}},
         48,
         {{5, Gga(0) + Rmc(0)}, {21, Gga(1) + Rmc(1)}, {37, Gga(2) + Rmc(2)}}},
        {"only GGA, four a second: the newest each second",
         {{0, Gga(0, 0)},
          {4, Gga(0, 2)},
          {8, Gga(0, 5)},
          {12, Gga(0, 7)},
          {16, Gga(1, 0)},
          {20, Gga(1, 2)},
          {32, Gga(2, 0)}},
         40,
         {{0, Gga(0, 0)}, {16, Gga(1, 0)}, {32, Gga(2, 0)}}},
        {"ten fixes a second",
         tenHertz,
         40,
         // The newest complete fix when a second has passed.
         {{0, Gga(0, 0)}, {16, Gga(0, 9) + Rmc(0, 9)}, {32, Gga(1, 9) + Rmc(1, 9)}}},
        {"an RMC that never matches holds a GGA for a second at most",
         {{0, Gga(0)}, {8, Rmc(7)}, {16, Gga(1)}, {24, Rmc(8)}, {32, Gga(2)}},
         48,
         {{0, Gga(0)}, {32, Gga(2)}}},
        {"no GGA, no burst", {{0, Rmc(0)}, {16, Rmc(1)}}, 40, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pair(c.script, c.lastTick), c.expected) << c.name;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The GGA sentences of a capture that the line delivered intact: from a '$'
// to the line end, no further '$' on the way, "*" and the right checksum at
// the end. Header lines are left out.
std::vector<std::string> SoundGgaSentences(const std::string& capture) {
    std::vector<std::string> sentences;
    std::size_t start = 0;
    while (start < capture.size()) {
        std::size_t end = capture.find('\n', start);
        const bool ended = end != std::string::npos;
        end = ended ? end : capture.size();
        std::string line = capture.substr(start, end - start);
        start = end + 1;
        if (!ended || line.empty() || line[0] == '#') {
            continue;
        }
        if (line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t dollar = line.rfind('$');
        if (dollar == std::string::npos) {
            continue;
        }
        const std::string sentence = line.substr(dollar);
        const std::size_t star = sentence.find('*');
        if (sentence.compare(3, 4, "GGA,") == 0 && star != std::string::npos &&
            star + 3 == sentence.size() && HasValidChecksum(sentence)) {
            sentences.push_back(sentence);
        }
    }
    return sentences;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    for (const char c : text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

struct Position {
    int latitudeDegrees;
    float latitudeMinutes;
    wchar_t latitudeHemisphere;
    int longitudeDegrees;
    float longitudeMinutes;
    wchar_t longitudeHemisphere;
    int quality;
};

Position Read(const GgaFixRecord& fix) {
    return {fix.latitudeDegrees,  fix.latitudeMinutes,  fix.latitudeHemisphere,
            fix.longitudeDegrees, fix.longitudeMinutes, fix.longitudeHemisphere,
            fix.quality};
}

TEST(GgaBridge, EveryCaptureGivesTextsThatTheSystemReadsWithTheCapturesPositions) {
    const std::vector<std::string> captures = ListNmeaCaptures();
    if (captures.empty()) {
        GTEST_SKIP() << "no receiver captures beside the project";
    }
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / ("bridged-" + std::to_string(getpid()) + ".log");
    int withPositions = 0;
    for (const std::string& capture : captures) {
        SCOPED_TRACE(capture);
        const std::string bytes = ReadFile(capture);
        const std::vector<std::string> sound = SoundGgaSentences(bytes);
        std::vector<std::string> forwarded;
        for (const std::string& sentence : Bridged(bytes, 64)) {
            if (sentence.rfind("$GPGGA,", 0) == 0) {
                forwarded.push_back(sentence);
            }
        }
        ASSERT_EQ(forwarded.size(), sound.size());

        std::string bridged;
        for (const std::string& sentence : forwarded) {
            bridged += sentence;
        }
        std::ofstream(output, std::ios::binary) << bridged;
        const std::vector<std::wstring> texts = CutIntoCycleTexts(output.string());
        ASSERT_EQ(texts.size(), sound.size());
        for (std::size_t k = 0; k < texts.size(); ++k) {
            SCOPED_TRACE(sound[k]);
            EXPECT_TRUE(HasValidChecksum(forwarded[k]));
            // The system reads the capture's own sentence as if its receiver
            // had sent it with the GP talker.
            ResetSystemState();
            ASSERT_TRUE(ParseGga(Wide("$GP" + sound[k].substr(3)).c_str()));
            const Position expected = Read(GgaFix);
            ResetSystemState();
            ASSERT_TRUE(ParseGga(texts[k].c_str()));
            const Position read = Read(GgaFix);
            EXPECT_EQ(read.latitudeDegrees, expected.latitudeDegrees);
            EXPECT_EQ(read.latitudeMinutes, expected.latitudeMinutes);
            EXPECT_EQ(read.latitudeHemisphere, expected.latitudeHemisphere);
            EXPECT_EQ(read.longitudeDegrees, expected.longitudeDegrees);
            EXPECT_EQ(read.longitudeMinutes, expected.longitudeMinutes);
            EXPECT_EQ(read.longitudeHemisphere, expected.longitudeHemisphere);
            EXPECT_EQ(read.quality, expected.quality);
        }
        withPositions += sound.empty() ? 0 : 1;
    }
    std::filesystem::remove(output);
    ResetSystemState();
    // All but the capture whose receiver sends every checksum wrong.
    EXPECT_EQ(withPositions, static_cast<int>(captures.size()) - 1);
}

} // namespace
