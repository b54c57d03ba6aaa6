// The bridge for real receivers: only sound GGA sentences go through, as
// $GPGGA with a fresh checksum, and the system reads the capture's positions
// from them.
#include "bridge.h"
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

TEST(GgaBridge, DamagedGgaSentencesAreDropped) {
    const std::string body = "GPGGA,030130.00,2638.1728,N,08011.3893,W,1,06,1.5,00016,M,-0028,M,,";
    std::string wrongChecksum = Sentence(body);
    wrongChecksum[wrongChecksum.size() - 3] ^= 1;
    const std::string cases[] = {
        wrongChecksum,
        "$" + body + "\r\n",                                   // no checksum at all
        "$GPGGA,030130$GPGLL,2638.1728,N,08011.3893,W*41\r\n", // cut off by the next sentence
        "$" + body + "*5\r\n",                                 // one hex digit
        "$" + body + std::string(200, '0') + "*00\r\n",        // longer than any sentence
        "$GPGGA,235955.00,0000.0000,N,*1E*1E\r\n",
    };
    for (const std::string& received : cases) {
        GgaBridge bridge;
        std::vector<std::string> forwarded;
        bridge.Feed(received, &forwarded);
        EXPECT_TRUE(forwarded.empty()) << received;
        EXPECT_EQ(bridge.Damaged(), 1) << received;
    }
}

TEST(GgaBridge, RunsFromInputToOutputUntilTheInputEnds) {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const std::string gga =
        Sentence("GNGGA,135651.997,5543.0328,N,03724.7198,E,1,06,01.8,165.6,M,14.6,M,,");
    const std::string received = "$GNRMC,1*00\r\n" + gga + gga;
    ASSERT_EQ(write(input[1], received.data(), received.size()),
              static_cast<ssize_t>(received.size()));
    close(input[1]);
    std::string error;
    EXPECT_TRUE(RunBridge(input[0], output[1], nullptr, &error)) << error;
    close(input[0]);
    close(output[1]);
    char buffer[1024];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    close(output[0]);
    const std::string expected = Sentence("GPGGA" + gga.substr(6, gga.find('*') - 6));
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              expected + expected);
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
        const std::vector<std::string> forwarded = Bridged(bytes, 64);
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
