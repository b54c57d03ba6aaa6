// export: the recorded flights out as GPX and IGC, read back by gpsbabel.
#include "data_tool_fixture.h"

#include "flight_export.h"
#include "flight_record.h"
#include "igc_writer.h"
#include "support/nmea_sentence.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include <utime.h>

namespace {

// "$GPRMC,hhmmss,A,...,ddmmyy,,*cs\r\n" of a fix.
std::string RmcSentence(int secondsOfDay, const std::string& ddmmyy) {
    // The position is the same in each sentence: the tests take positions from the GGA sentences
    // and only the date from this one. 36061 seconds give 10 hours, 61 / 60 = 1 minute and 1
    // second.
    char body[160];
    std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d,A,4807.038,N,01131.000,E,100.0,45.0,%s,,",
                  secondsOfDay / 3600, secondsOfDay % 3600 / 60, secondsOfDay % 60, ddmmyy.c_str());
    return FramedSentence(body);
}

// Records as the program writes them: each cycle's text and a line feed,
// four fixes a second apart, the last sentence of the cycle cut off.
std::string RawData(int from, int records, int step, const std::string& ddmmyy) {
    std::string raw;
    for (int r = 0; r < records; ++r) {
        // With a step of 12 a record ends 3 seconds after its start and the next begins 9 seconds
        // later, well within the minute that keeps a flight together.
        const int start = from + r * step;
        for (int s = 0; s < 4; ++s) {
            // The latitude grows by 0.0001 degree a second, so no two fixes of a call share a
            // position.
            const double north = 48.1 + (start + s - from) * 0.0001;
            raw += GgaSentence(start + s, north, 11.5, 1, 545.4 + s);
            // An empty date leaves the RMC sentences out, for recordings that must be dated in
            // another way.
            if (!ddmmyy.empty()) {
                raw += RmcSentence(start + s, ddmmyy);
            }
        }
        // Thirty characters end before the checksum, so the reader must drop this sentence. A
        // record therefore counts four positions, not five.
        raw += GgaSentence(start + 4, 48.2, 11.5).substr(0, 30);
        raw += "\n";
    }
    return raw;
}

// Counts the track points an independent reader finds. gpsbabel prints one CSV line a point,
// beginning with its number, so counting the lines that start with a digit passes over the header.
int GpsbabelPoints(const std::string& format, const std::string& path) {
    const ProgramOutput out =
        RunCommand("gpsbabel -t -i " + format + " -f " + path + " -o unicsv -F -");
    EXPECT_EQ(out.exitCode, 0) << out.output;
    std::istringstream lines(out.output);
    std::string line;
    int points = 0;
    while (std::getline(lines, line)) {
        points += !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) ? 1 : 0;
    }
    return points;
}

// One point as gpsbabel reads it back.
struct ReadBackPoint {
    double latitude;
    double longitude;
    std::string date; // YYYY/MM/DD
    std::string time; // hh:mm:ss
};

// Like GpsbabelPoints, but keeps each point's position, date and time for comparison. The header
// is checked first because the fields are taken by their place in the line.
std::vector<ReadBackPoint> GpsbabelTrack(const std::string& format, const std::string& path) {
    const ProgramOutput out =
        RunCommand("gpsbabel -t -i " + format + " -f " + path + " -o unicsv -F -");
    EXPECT_EQ(out.exitCode, 0) << out.output;
    std::istringstream lines(out.output);
    std::string line;
    std::vector<ReadBackPoint> points;
    // Lines end in CR LF.
    std::getline(lines, line);
    EXPECT_EQ(line, "No,Latitude,Longitude,Altitude,Date,Time\r");
    while (std::getline(lines, line)) {
        // Starts with one empty field, so that back() is valid from the first character on.
        std::vector<std::string> fields(1);
        for (const char c : line) {
            if (c == '\r') {
                break;
            }
            if (c == ',') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        // Lines without exactly six fields are not points. The number and the altitude, fields 0
        // and 3, are left unused.
        if (fields.size() == 6) {
            points.push_back(
                ReadBackPoint{std::stod(fields[1]), std::stod(fields[2]), fields[4], fields[5]});
        }
    }
    return points;
}

class FlightExport : public DataToolDirectory {};

TEST(FlightRecord, IntactSentencesOnly) {
    std::string text = GgaSentence(36000, 48.1, 11.5);
    std::string damaged = GgaSentence(36001, 48.1, 11.5);
    // Swaps the character for one that surely differs, so the checksum no longer fits.
    damaged[20] = damaged[20] == '1' ? '2' : '1';
    text +=
        damaged + GgaSentence(36002, 48.1, 11.5, 0) + GgaSentence(36003, 48.1, 11.5).substr(0, 40);
    const std::vector<NmeaEvent> events = ReadNmeaEvents(text);
    ASSERT_EQ(events.size(), 1u); // a wrong checksum, no fix, a cut-off end
    EXPECT_EQ(events[0].fix.timeOfDay, 36000);

    // An RMC without a valid fix gives no date.
    std::string rmc = RmcSentence(36000, "221226");
    // "$GPRMC,100000,A" is 15 characters, so the rest from there to the asterisk is kept behind a
    // V. Framing it anew gives a correct checksum: the sentence is refused for its V alone.
    const std::string body = "GPRMC,100000,V" + rmc.substr(15, rmc.find('*') - 15);
    const std::string invalid = FramedSentence(body);
    EXPECT_TRUE(ReadNmeaEvents(invalid).empty()) << invalid;
    ASSERT_EQ(ReadNmeaEvents(rmc).size(), 1u);
    EXPECT_EQ(ReadNmeaEvents(rmc)[0].day, 20809); // 2026-12-22
}

TEST(FlightRecord, IgcPositionRecord) {
    FlightFix fix{};
    fix.timeOfDay = 12 * 3600 + 35 * 60 + 19;
    fix.latitude = 48.0 + 7.038 / 60.0;
    fix.longitude = -(11.0 + 31.0 / 60.0);
    fix.altitudeMetres = 545.4;
    // The fields are the time 123519, the latitude 48 07.038, the longitude 011 31.000, the
    // validity A and two altitudes of five characters. The first altitude stays zero; the fix's
    // own, 545.4 rounded to 545, goes into the second.
    EXPECT_EQ(IgcPositionRecord(fix), "B1235194807038N01131000WA0000000545");
    fix.altitudeMetres = -12.0;
    // The sign takes one of the five places, so the record keeps its length.
    EXPECT_EQ(IgcPositionRecord(fix), "B1235194807038N01131000WA00000-0012");
    // Beyond the field, and beyond a long long: written at the limits.
    fix.altitudeMetres = 1e300;
    EXPECT_EQ(IgcPositionRecord(fix), "B1235194807038N01131000WA0000099999");
    fix.altitudeMetres = -1e300;
    EXPECT_EQ(IgcPositionRecord(fix), "B1235194807038N01131000WA00000-9999");
    fix.altitudeMetres = std::nan("");
    // An altitude that is not a number is written as zero, yet the record stays marked A because
    // the fix has an altitude value.
    EXPECT_EQ(IgcPositionRecord(fix), "B1235194807038N01131000WA0000000000");
}

// Thousandths of a minute rounded to the nearest, carried into the minutes
// and degrees; a position without an altitude is marked V (2D), not A.
TEST(FlightRecord, IgcPositionRoundsItsMinutesAndMarksItsValidity) {
    struct Case {
        double latitudeMinutes;  // of 48 N
        double longitudeMinutes; // of 11 W
        std::optional<double> altitude;
        const char* record;
    };
    // In the second row 59.9996 minutes round to 60.000, which must become 49 degrees and 00.000,
    // never 60 minutes. In the same row 0.0006 rounds up to 0.001.
    const Case cases[] = {
        {7.0387, 31.0004, 545.4, "B1235194807039N01131000WA0000000545"},
        {59.9996, 0.0006, 545.4, "B1235194900000N01100001WA0000000545"},
        {7.0387, 31.0004, std::nullopt, "B1235194807039N01131000WV0000000000"},
    };
    for (const Case& c : cases) {
        FlightFix fix{};
        fix.timeOfDay = 12 * 3600 + 35 * 60 + 19;
        fix.latitude = 48.0 + c.latitudeMinutes / 60.0;
        fix.longitude = -(11.0 + c.longitudeMinutes / 60.0);
        fix.altitudeMetres = c.altitude;
        EXPECT_EQ(IgcPositionRecord(fix), c.record);
    }
}

// A fix at a time of day, as ReadNmeaEvents gives it.
NmeaEvent FixAt(int timeOfDay) {
    // The braces clear the rest, so isDate is false and the event counts as a position.
    NmeaEvent event{};
    event.fix.timeOfDay = timeOfDay;
    event.fix.latitude = 48.1;
    event.fix.longitude = 11.5;
    return event;
}

NmeaEvent DateAt(int timeOfDay, long long day) {
    // A date event carries its time of day as well: without it BuildFlights could not tell on
    // which side of midnight the date holds.
    NmeaEvent event{};
    event.isDate = true;
    event.fix.timeOfDay = timeOfDay;
    event.day = day;
    return event;
}

TEST(FlightRecord, OnlyAGapOfMoreThanAMinuteSplitsAFlight) {
    struct Case {
        int gap;
        std::size_t flights;
    };
    for (const Case& c : {Case{59, 1}, Case{60, 1}, Case{61, 2}}) {
        // The first two fixes are a second apart and the third follows after the gap under test.
        // With no logbook, given date or file day, the gap alone can split the flight.
        const std::vector<NmeaEvent> events = {FixAt(36000), FixAt(36001), FixAt(36001 + c.gap)};
        EXPECT_EQ(BuildFlights(events, {}, std::nullopt, 0).flights.size(), c.flights) << c.gap;
    }
}

// A flight from 23:59:50 to 00:00:10: the fixes after midnight belong to the
// next day, however the date was found.
TEST(FlightRecord, AFlightPastMidnightIsDatedDayByDay) {
    // Days since 1970-01-01, so that a day times 86400 plus the time of day is the UTC second
    // compared below.
    constexpr long long Day = 20809; // 2026-12-22
    struct Case {
        const char* name;
        std::vector<NmeaEvent> events;
        std::optional<long long> given;
        long long fileDay;
    };
    // 86390 is 23:59:50 and 86399 is 23:59:59; the fix at 10 follows 11 seconds later, too soon to
    // split the flight. Where the date is known only after midnight it has to be carried back, so
    // the earlier fixes get the day before.
    const Case cases[] = {
        {"RMC before midnight",
         {FixAt(86390), DateAt(86390, Day), FixAt(86399), FixAt(10)},
         std::nullopt,
         0},
        {"RMC after midnight only",
         {FixAt(86390), FixAt(86399), FixAt(10), DateAt(10, Day + 1)},
         std::nullopt,
         0},
        {"RMC of midnight after the fix before it",
         {FixAt(86390), FixAt(86399), DateAt(0, Day + 1), FixAt(10)},
         std::nullopt,
         0},
        {"RMC before the first fix",
         {DateAt(86390, Day), FixAt(86390), FixAt(86399), FixAt(10)},
         std::nullopt,
         0},
        {"given date", {FixAt(86390), FixAt(86399), FixAt(10)}, Day, 0},
        {"file written after midnight",
         {FixAt(86390), FixAt(86399), FixAt(10)},
         std::nullopt,
         Day + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FlightLog log = BuildFlights(c.events, {}, c.given, c.fileDay);
        EXPECT_EQ(log.firstDate, "2026-12-22");
        ASSERT_EQ(log.flights.size(), 1u);
        ASSERT_EQ(log.flights[0].size(), 3u);
        EXPECT_EQ(log.flights[0][0].utc, Day * 86400 + 86390);
        EXPECT_EQ(log.flights[0][1].utc, Day * 86400 + 86399);
        EXPECT_EQ(log.flights[0][2].utc, (Day + 1) * 86400 + 10);
    }
}

TEST_F(FlightExport, GpxAndIgcKeepEveryPointThroughGpsbabel) {
    // Two flights: 10 records 12 s apart, a 5-minute gap, 5 records.
    Write("raw-data.txt", RawData(36000, 10, 12, "221226") + RawData(36600, 5, 12, "221226"));
    // Fifteen records of four fixes each; the sentences cut off at their ends do not count.
    const int positions = 15 * 4;

    // The members are, in order, the directory, the GPX file, the IGC file and the date; an empty
    // name leaves that format out.
    ExportOptions gpx{directory, PathOf("out.gpx"), "", "", {}};
    const ToolReport gpxReport = ExportFlights(gpx);
    ASSERT_TRUE(gpxReport.ok) << gpxReport.error;
    EXPECT_EQ(GpsbabelPoints("gpx", PathOf("out.gpx")), positions);
    const std::string gpxText = Read("out.gpx");
    EXPECT_NE(gpxText.find("<time>2026-12-22T10:00:00Z</time>"), std::string::npos);
    std::size_t tracks = 0;
    // The closing bracket in the search text keeps <trkseg> and <trkpt> from being counted as
    // tracks.
    for (std::size_t at = gpxText.find("<trk>"); at != std::string::npos;
         at = gpxText.find("<trk>", at + 1)) {
        ++tracks;
    }
    EXPECT_EQ(tracks, 2u);

    ExportOptions igc{directory, "", PathOf("out.igc"), "", {}};
    ASSERT_TRUE(ExportFlights(igc).ok);
    // GPX holds both flights in one file, but IGC takes a file for each: ten records are 40
    // points, and the five of the second flight are 20 in a file with -2 added to the name.
    EXPECT_EQ(GpsbabelPoints("igc", PathOf("out.igc")), 40);
    EXPECT_EQ(GpsbabelPoints("igc", PathOf("out-2.igc")), 20);
    // The date record must be the second line: it begins just after the first CR LF, two
    // characters long.
    EXPECT_EQ(Read("out.igc").find("HFDTE221226\r\n"), Read("out.igc").find("\r\n") + 2);
}

TEST_F(FlightExport, AFileAFlightTwentyNamedThenTheirCount) {
    // 25 flights of one record, five minutes apart.
    std::string raw;
    for (int flight = 0; flight < 25; ++flight) {
        raw += RawData(36000 + flight * 300, 1, 12, "221226");
    }
    Write("raw-data.txt", raw);
    const ToolReport report = ExportFlights(ExportOptions{directory, "", PathOf("f.igc"), "", {}});
    ASSERT_TRUE(report.ok) << report.error;
    // The recording, the first file, then 20 of the numbered ones, the count
    // of the rest and the IGC header.
    ASSERT_EQ(report.summaries.size(), 1u + 1u + 20u + 1u + 1u)
        << testing::PrintToString(report.summaries);
    EXPECT_NE(report.summaries[0].find("100 positions in 25 flights"), std::string::npos)
        << report.summaries[0];
    EXPECT_EQ(report.summaries[1], PathOf("f.igc") + ": flight 1, 4 positions");
    EXPECT_EQ(report.summaries[21], PathOf("f-21.igc") + ": flight 21, 4 positions");
    EXPECT_EQ(report.summaries[22], "... and 4 more like this");
    // The summary is shortened after flight 21, but the files are not: all 25 must be there with
    // their four positions.
    for (int flight = 1; flight <= 25; ++flight) {
        const std::string name = flight == 1 ? "f.igc" : "f-" + std::to_string(flight) + ".igc";
        EXPECT_EQ(GpsbabelPoints("igc", PathOf(name)), 4) << name;
    }
}

// What the peer reads must be where and when the aircraft was: positions,
// times and dates compared with the recorded sentences. The flight passes
// midnight and has a gap of exactly a minute, so it stays one flight; its
// minutes hold fractions of a thousandth that the IGC file rounds.
TEST_F(FlightExport, GpsbabelReadsThePositionsTimesAndDatesRecorded) {
    struct Fix {
        int timeOfDay;
        double latitudeMinutes;  // of 48 N
        double longitudeMinutes; // of 11 E
        const char* date;        // as gpsbabel writes it
        const char* time;
    };
    // From 86340 to midnight is exactly 60 seconds, the longest gap that does not split a flight.
    const Fix fixes[] = {
        {86338, 7.0387, 31.0006, "2026/12/22", "23:58:58"},
        {86339, 7.0398, 31.0017, "2026/12/22", "23:58:59"},
        {86340, 7.0409, 31.0028, "2026/12/22", "23:59:00"},
        {0, 7.0481, 31.0139, "2026/12/23", "00:00:00"}, // a minute later
        {1, 7.0492, 31.0150, "2026/12/23", "00:00:01"},
    };
    std::string raw;
    for (const Fix& fix : fixes) {
        // Character 9 is the last digit of the date: 2 stands for the 22nd, and the other rows are
        // recorded on the 23rd.
        raw += GgaSentence(fix.timeOfDay, 48.0 + fix.latitudeMinutes / 60.0,
                           11.0 + fix.longitudeMinutes / 60.0, 1, 545.4) +
               RmcSentence(fix.timeOfDay, fix.date[9] == '2' ? "221226" : "231226") + "\n";
    }
    Write("raw-data.txt", raw);

    ExportOptions gpx{directory, PathOf("out.gpx"), "", "", {}};
    ASSERT_TRUE(ExportFlights(gpx).ok);
    ExportOptions igc{directory, "", PathOf("out.igc"), "", {}};
    ASSERT_TRUE(ExportFlights(igc).ok);
    // A second file would mean that midnight or the gap had split the flight.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out-2.igc")));
    EXPECT_NE(Read("out.igc").find("\r\nHFDTE221226\r\n"), std::string::npos);

    struct Format {
        const char* name;
        const char* file;
        // IGC stores thousandths of a minute, which is 1/60000 degree; GPX is compared at seven
        // decimals.
        double unit;      // degrees that the file's positions are rounded to
        double tolerance; // of gpsbabel's six decimals
    };
    const Format formats[] = {
        {"gpx", "out.gpx", 1e-7, 1e-6},
        {"igc", "out.igc", 1.0 / 60000.0, 1e-6},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::vector<ReadBackPoint> points = GpsbabelTrack(format.name, PathOf(format.file));
        ASSERT_EQ(points.size(), std::size(fixes));
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            const Fix& fix = fixes[i];
            const double latitude = 48.0 + fix.latitudeMinutes / 60.0;
            const double longitude = 11.0 + fix.longitudeMinutes / 60.0;
            // The recorded position is rounded to the file's unit first, so the tolerance covers
            // only gpsbabel's own decimals. Compared unrounded, the IGC positions could be off by
            // half a unit, about 8e-6 degree, and would need a tolerance that hides wrong
            // rounding.
            EXPECT_NEAR(points[i].latitude, std::round(latitude / format.unit) * format.unit,
                        format.tolerance);
            EXPECT_NEAR(points[i].longitude, std::round(longitude / format.unit) * format.unit,
                        format.tolerance);
            EXPECT_EQ(points[i].date, fix.date);
            EXPECT_EQ(points[i].time, fix.time);
        }
    }
}

TEST_F(FlightExport, LogbookTimesSplitFlights) {
    // One stream from 10:00:00 to 10:02:57 without a gap; a landing in the
    // minute 10:00 and a take-off at 10:02.
    Write("raw-data.txt", RawData(36000, 30, 6, "221226"));
    Write("logbook.txt", "Start 9 59\nLanding 10 0\nStart 10 2\n");
    const std::vector<NmeaEvent> events = ReadNmeaEvents(Read("raw-data.txt"));
    // The logbook knows only whole minutes. A landing at 10:00 therefore ends its flight with that
    // minute, and a take-off at 10:02 begins one at 10:02:00. The fixes between them form a flight
    // of their own, while the start at 9:59, before the first fix, adds none.
    const FlightLog log = BuildFlights(events, ReadLogbook(Read("logbook.txt")), std::nullopt, 0);
    ASSERT_EQ(log.flights.size(), 3u);
    EXPECT_EQ(log.flights[0].back().timeOfDay, 36057); // the last before 10:01:00
    EXPECT_EQ(log.flights[1].front().timeOfDay, 36060);
    EXPECT_EQ(log.flights[1].back().timeOfDay, 36117); // the last before 10:02:00
    EXPECT_EQ(log.flights[2].front().timeOfDay, 36120);
}

TEST_F(FlightExport, TheDateFromRmcElseGivenElseTheFileTime) {
    // The first row has both RMC sentences and a given date, and the sentences win; the last has
    // neither and falls back on the file time.
    const struct {
        const char* name;
        bool rmc;
        const char* given;
        const char* expected;
        const char* summary;
    } rows[] = {
        {"Rmc", true, "2001-02-03", "2026-12-22T10:00:00Z", "dated by its $GPRMC sentences"},
        {"Given", false, "2001-02-03", "2001-02-03T10:00:00Z", "dated 2001-02-03 as given"},
        {"FileTime", false, "", "2025-07-14T10:00:00Z",
         "dated 2025-07-14 from the file's modification time"},
    };
    for (const auto& row : rows) {
        Write("raw-data.txt", RawData(36000, 3, 12, row.rmc ? "221226" : ""));
        const utimbuf times{1752494400, 1752494400}; // 2025-07-14 12:00 UTC
        // Set after the file is written, since writing would move the modification time to now.
        ASSERT_EQ(utime(PathOf("raw-data.txt").c_str(), &times), 0);
        ExportOptions options{directory, PathOf("out.gpx"), "", row.given, {}};
        const ToolReport report = ExportFlights(options);
        ASSERT_TRUE(report.ok) << row.name << ": " << report.error;
        EXPECT_NE(Read("out.gpx").find(std::string("<time>") + row.expected), std::string::npos)
            << row.name;
        EXPECT_NE(report.summaries[0].find(row.summary), std::string::npos)
            << row.name << ": " << report.summaries[0];
    }
}

// Covers both ways of having nothing: no recording at all, then one in which no sentence is found.
TEST_F(FlightExport, NothingRecordedIsAFailure) {
    ExportOptions options{directory, PathOf("out.gpx"), "", "", {}};
    EXPECT_FALSE(ExportFlights(options).ok);
    Write("raw-data.txt", "no sentences here\n");
    EXPECT_FALSE(ExportFlights(options).ok);
}

} // namespace
