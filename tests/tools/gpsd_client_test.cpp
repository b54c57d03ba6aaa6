// The bridge's gpsd side without a daemon: the watch stream's line reader and
// the address on the command line. The daemon itself is met in the
// end-to-end test.
#include "gpsd_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GpsdLines, KeepsTheNmeaLinesAndSkipsJsonAndOverlongLines) {
    const std::string gga =
        "$GPGGA,165007.000,4143.6058,N,08338.0778,W,1,06,1.5,204.3,M,-33.7,M,,0000*67\r\n";
    const std::string rmc =
        "$GNRMC,165007.000,A,4143.6058,N,08338.0778,W,0.55,36.58,180710,,,A*4F\n";
    // Each line tries one rule. The $GPGGA inside the JSON must not count, since a sentence has to
    // begin its line. The 301-character line of X is dropped whole, and the RMC line right after
    // it shows that reading picks up again at the next line end. The empty line and the AIS
    // sentence, which begins with !, are left out too.
    const std::string stream =
        "{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3,\"proto_minor\":14}\r\n"
        "{\"class\":\"DEVICES\",\"devices\":[{\"path\":\"/dev/$GPGGA\"}]}\r\n" +
        gga + "{\"class\":\"WATCH\",\"enable\":true,\"nmea\":true}\r\n" + "$" +
        std::string(300, 'X') + "\r\n" + rmc + "\r\n" +
        "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26\r\n" + "$GPGSV,3,1,10"; // not yet ended
    const std::string expected = gga + rmc;
    for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{13}}) {
        // A new reader for each size, because it carries an unfinished line from one Feed to the
        // next; nmea outlives the calls, so Feed has to append to it.
        GpsdLines lines;
        std::string nmea;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            lines.Feed(std::string_view(stream).substr(at, piece), &nmea);
        }
        EXPECT_EQ(nmea, expected) << "pieces of " << piece;
    }
}

TEST(GpsdAddress, HostAndPortWithTheirDefaults) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        const char* port;
    };
    // A missing or empty port gives 2947, an empty host localhost. 65536 is one past the highest
    // TCP port, and after a closing bracket only a colon and a port may follow, so [::1]2947 is
    // refused.
    const Case cases[] = {
        {"", true, "localhost", "2947"},
        {"127.0.0.1", true, "127.0.0.1", "2947"},
        {"127.0.0.1:29470", true, "127.0.0.1", "29470"},
        {"gps.local:2948", true, "gps.local", "2948"},
        {":3000", true, "localhost", "3000"},
        {"[::1]", true, "::1", "2947"},
        {"[::1]:2948", true, "::1", "2948"},
        {"host:", true, "host", "2947"},
        {"host:0", false, "", ""},
        {"host:65536", false, "", ""},
        {"host:12ab", false, "", ""},
        {"host:-1", false, "", ""},
        {"[::1", false, "", ""},
        {"[::1]2947", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string host;
        std::string port;
        std::string error;
        EXPECT_EQ(ParseGpsdAddress(c.text, &host, &port, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

} // namespace
