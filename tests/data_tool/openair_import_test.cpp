// OpenAir airspace into zones.txt, read back through the system's loader.
#include "data_tool_fixture.h"

#include "directory_check.h"
#include "navdb/zone_file.h"
#include "openair_reader.h"
#include "options.h"
#include "outline_simplify.h"
#include "plane_geometry.h"
#include "zone_import.h"
#include "zone_line.h"

#include <cmath>
#include <cwchar>
#include <sstream>

namespace {

TEST(OpenAirLimits, EveryKindOfLimit) {
    // The expected feet are compared exactly, so metres are written here as the same division by
    // 0.3048 that the parser must come to; multiplying by a rounded factor would miss by the last
    // digits. A flight level is hundreds of feet: FL65 is 6500. GND alone is the ground itself, 0
    // and not above ground, while a number before GND is a height above it.
    const struct {
        const char* text;
        double feet;
        bool aboveGround;
    } rows[] = {
        {"SFC", 0.0, false},
        {"GND", 0.0, false},
        {"0", 0.0, false},
        {"4500ft MSL", 4500.0, false},
        {"4500 ft AMSL", 4500.0, false},
        {"4500 FT ALT", 4500.0, false},
        {"4500", 4500.0, false},
        {"2500ft", 2500.0, false},
        {"FL65", 6500.0, false},
        {"FL 95", 9500.0, false},
        {"FL195 AMSL", 19500.0, false},
        {"6500ft STD", 6500.0, false},
        {"6500 FT STD", 6500.0, false},
        {"1500m", 1500.0 / 0.3048, false},
        {"900 m MSL", 900.0 / 0.3048, false},
        {"UNL", 99999.0, false},
        {"UNLIM", 99999.0, false},
        {"UNLTD", 99999.0, false},
        {"1000ft AGL", 1000.0, true},
        {"300 m AGL", 300.0 / 0.3048, true},
        {"1000 GND", 1000.0, true},
        {"1000ft AGND", 1000.0, true},
        {"1000 ft ASFC", 1000.0, true},
        {"3500ft MSL * the valley", 3500.0, false},
    };
    // A limit counts as above ground only by its flag; the feet stay as written, and the ground's
    // height is added later, by the import.
    for (const auto& row : rows) {
        const AirspaceLimit limit = ParseOpenAirLimit(row.text);
        EXPECT_TRUE(limit.readable) << row.text;
        EXPECT_EQ(limit.feet, row.feet) << row.text;
        EXPECT_EQ(limit.aboveGround, row.aboveGround) << row.text;
    }
    // Each of these lacks something needed: a number, a level after FL, a known unit, or the
    // number before its unit. They must be reported as unreadable rather than become 0, which
    // would pass for a real floor at the surface.
    for (const char* text : {"", "FL", "high", "1000 yards", "FLX", "ft 1000"}) {
        EXPECT_FALSE(ParseOpenAirLimit(text).readable) << text;
    }
}

TEST(OpenAirPositions, DegreesMinutesSecondsAndDecimalMinutes) {
    // Expected values are sums in the order degrees, minutes / 60, seconds / 3600, and compared
    // exactly, so the order of the additions matters to the last bit. South and west negate the
    // whole sum: 007:10:15W is -(7 + 0.16667 + 0.00417) = -7.17083, not -7 plus the minutes.
    const struct {
        const char* text;
        double latitude;
        double longitude;
    } rows[] = {
        {"46:28:00 N 007:10:00 E", 46.0 + 28.0 / 60.0, 7.0 + 10.0 / 60.0},
        {"46:28:30N 007:10:15W", 46.0 + 28.0 / 60.0 + 30.0 / 3600.0,
         -(7.0 + 10.0 / 60.0 + 15.0 / 3600.0)},
        {"46:50.500 S 007:14.370 E", -(46.0 + 50.5 / 60.0), 7.0 + 14.37 / 60.0},
        {"46:28:05.5 N 007:10:00.3 E", 46.0 + 28.0 / 60.0 + 5.5 / 3600.0,
         7.0 + 10.0 / 60.0 + 0.3 / 3600.0},
        // Seconds written 60 carry into the next minute.
        {"46:27:60.0 N 007:09:60 E", 46.0 + 27.0 / 60.0 + 60.0 / 3600.0,
         7.0 + 9.0 / 60.0 + 60.0 / 3600.0},
    };
    for (const auto& row : rows) {
        GeoPoint point{};
        // Fatal, as the point keeps its zeros when the text is refused and comparing them would
        // only add noise.
        ASSERT_TRUE(ParseOpenAirPosition(row.text, &point)) << row.text;
        EXPECT_EQ(point.latitude, row.latitude) << row.text;
        EXPECT_EQ(point.longitude, row.longitude) << row.text;
    }
    // The first row has the letters the wrong way round. Seconds of 60 are accepted above, yet
    // 60.5 is refused here, so 60 is the upper bound and not merely a value let through. A
    // position beyond the globe gets a reason of its own, apart from text that cannot be parsed.
    const struct {
        const char* text;
        const char* why;
    } wrong[] = {
        {"46:28:00 E 007:10:00 N", "not understood"},
        {"46:68:00 N 007:10:00 E", "not understood"},
        {"46:28:60.5 N 007:10:00 E", "not understood"},
        {"91:00:00 N 007:10:00 E", "latitude beyond 90 degrees"},
        {"46:00:00 N 181:00:00 E", "longitude beyond 180 degrees"},
    };
    for (const auto& row : wrong) {
        GeoPoint point{};
        std::string why;
        EXPECT_FALSE(ParseOpenAirPosition(row.text, &point, &why)) << row.text;
        EXPECT_EQ(why, row.why) << row.text;
    }
}

// A type that gives a letter wins over the class: class G with type R is R. A type that gives
// none, such as TMZ, leaves the decision to the class, so E with TMZ stays E. When neither gives
// one the result is the null character, and the caller has to choose a letter; the import writes M
// for class GP.
TEST(OpenAirClasses, TypeFirstThenClass) {
    const struct {
        const char* word;
        const char* type;
        char letter;
    } rows[] = {{"A", "", 'A'},
                {"C", "", 'C'},
                {"G", "", 'G'},
                {"P", "", 'P'},
                {"R", "", 'R'},
                {"Q", "", 'N'},
                {"CTR", "", 'D'},
                {"GP", "", '\0'},
                {"TMZ", "", '\0'},
                {"W", "", '\0'},
                {"C", "P", 'P'},
                {"UNCLASSIFIED", "PROHIBITED", 'P'},
                {"G", "R", 'R'},
                {"G", "RESTRICTED", 'R'},
                {"G", "Q", 'N'},
                {"G", "DANGER", 'N'},
                {"D", "CTR", 'D'},
                {"E", "TMZ", 'E'},
                {"UNCLASSIFIED", "TMZ", '\0'}};
    for (const auto& row : rows) {
        EXPECT_EQ(ZoneLetterOf(row.word, row.type), row.letter) << row.word << " " << row.type;
    }
}

// A vertex whose rounding goes farther than the limit is found wherever it
// stands among the vertices.
TEST(ZoneLines, RoundingIsMeasuredOnEveryVertex) {
    // At 2 decimals 46.004 moves 0.004 degree (about 445 m); the others are
    // exact.
    const std::vector<GeoPoint> vertices = {{46.01, 7.01}, {46.004, 7.02}, {46.02, 7.03}};
    // 0.004 degree of latitude at about 111.2 km to the degree is 444.8 m. The moved vertex stands
    // in the middle of the list, so looking at the first or last vertex alone would miss it.
    EXPECT_NEAR(RoundingMetres(vertices, 2), 444.8, 1.0);
    // With three decimals 46.004 is exact, which leaves only floating-point noise.
    EXPECT_LT(RoundingMetres(vertices, 3), 0.01);
}

// Rounding that keeps each vertex within 50 m may still move an edge into
// the zone: the fewest decimals are those that keep the zone inside. At 2
// the north and south sides of this square would move 44 m inwards, at 3
// as far.
TEST(ZoneLines, RoundingNeverMovesAnEdgeIntoTheZone) {
    // At two decimals 47.9996 becomes 48.00, which is 0.0004 degree or about 44 m northwards and
    // into the square; at three it becomes 48.000, the same place. Four decimals hold the corners
    // exactly.
    const std::vector<GeoPoint> square = {
        {47.9996, 10.9998}, {48.0504, 10.9998}, {48.0504, 11.0502}, {47.9996, 11.0502}};
    ZoneLine line;
    std::string why;
    ASSERT_TRUE(MakeZoneLine(ZoneFields{"Square", "D", 'D', 0.0, 3000.0}, square, &line, &why))
        << why;
    EXPECT_EQ(line.decimals, 4);
    // The order of the fields in a zone line: name, class word, two unused fields as dashes, class
    // letter, floor, ceiling, then latitude and longitude of each vertex. The ring is not closed
    // by repeating its first vertex.
    EXPECT_EQ(line.text, "Square D - - D 0 3000 47.9996 10.9998 48.0504 10.9998 48.0504 11.0502 "
                         "47.9996 11.0502\n");
    // The arguments are not interchangeable: the true outline comes first, then the one that has
    // to cover it.
    EXPECT_LE(UncoveredMetres(square, line.vertices), CoverToleranceMetres);

    // Read from the file's degrees, minutes and seconds, the same.
    const std::vector<Airspace> read =
        ReadOpenAir("AC D\nAN Square\nAL SFC\nAH 3000ft\nDP 47:59:58.56 N 010:59:59.28 E\n"
                    "DP 48:03:01.44 N 010:59:59.28 E\nDP 48:03:01.44 N 011:03:00.72 E\n"
                    "DP 47:59:58.56 N 011:03:00.72 E\n");
    // Fatal, because read[0] is used below.
    ASSERT_EQ(read.size(), 1u);
    ZoneLine fromFile;
    ASSERT_TRUE(
        MakeZoneLine(ZoneFields{"Square", "D", 'D', 0.0, 3000.0}, read[0].outline, &fromFile, &why))
        << why;
    // 47:59:58.56 is 47 + 0.983333 + 0.016267 = 47.9996, though perhaps not to the last bit of the
    // literal above. The choice of decimals must not hinge on such a difference.
    EXPECT_EQ(fromFile.text, line.text);
}

// Tests on a fixed airspace file: Import writes zones.txt into the test directory and loads it
// again, so the checks see the zone table as the system does and not merely what the importer
// meant to write.
class OpenAirImport : public DataToolDirectory {
  protected:
    // Sets only the low ground, the one that floors above ground are added to; the high ground for
    // ceilings keeps its default.
    ToolReport Import(double groundFeet = 0.0) {
        ImportOptions options;
        options.input = FixturePath("alps-airspace.txt");
        options.directory = directory;
        options.groundLowFeet = groundFeet;
        ToolReport report = ImportOpenAir(options);
        // The table is emptied before loading, so that what a test counts comes from this import
        // alone. It is reloaded even after a failed import, which lets a test look at what was
        // written all the same.
        ResetZoneTable();
        LoadZones();
        return report;
    }
    // The warnings and the details, as the pilot reads them with --verbose.
    std::string Changes(const ToolReport& report) {
        // Warnings and details are searched as one text, so a test using this does not settle
        // which of the two lists a message is in. Where that matters, the test reads
        // report.warnings itself.
        return Joined(report.warnings) + Joined(report.changes);
    }
};

// Follows the zones of the fixture file through import and loader, with the ground at 1500 ft so
// that the one floor given above ground can be told from a plain 1000 ft.
TEST_F(OpenAirImport, ClassesAndLimitsThroughTheLoader) {
    const ToolReport report = Import(1500.0);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 8);
    // Names have their spaces replaced by underscores and are cut at 19 characters. 1500 m is
    // 4921.26 ft and becomes 4921, 3000 m is 9842.52 ft and becomes 9843. Unlimited ceilings are
    // stored as 99999.
    const struct {
        const wchar_t* name;
        const wchar_t* word;
        char letter;
        std::int32_t floor;
        std::int32_t ceiling;
    } rows[] = {
        {L"Saanen_CTR", L"CTR", 'D', 0, 4500},
        {L"Five_Mile_Circle", L"D", 'D', 0, 6500},
        {L"Sector_Clockwise", L"R", 'R', 2000, 9500},
        {L"Sector_Anticlockwis", L"Q", 'N', 2500, 6000},
        {L"Arc_Clockwise_DB", L"P", 'P', 0, 3000},
        {L"Arc_Anticlockwise_D", L"GP", 'M', 4921, 9843}, // 1500 m and 3000 m
        {L"Valley_Above_Ground", L"E", 'E', 2500, 99999}, // 1000 ft above 1500 ft ground
        {L"Sixty_Point_Polygon", L"C", 'C', 10000, 99999},
    };
    for (const auto& row : rows) {
        // Looked up by name and not by position, so the order of the zones in the file does not
        // matter here.
        const ZoneRecord* zone = Zone(row.name);
        ASSERT_NE(zone, nullptr) << Utf8Of(row.name);
        EXPECT_STREQ(zone->text2, row.word) << Utf8Of(row.name);
        // The table holds the class as an index into ZoneClassLetters, while the word from the
        // file is kept apart in text2. That is why GP can show as M without losing its word.
        EXPECT_EQ(ZoneClassLetters[zone->zoneClass][0], row.letter) << Utf8Of(row.name);
        EXPECT_EQ(zone->floor, row.floor) << Utf8Of(row.name);
        EXPECT_EQ(zone->ceiling, row.ceiling) << Utf8Of(row.name);
    }
    // The long name goes on in the third field.
    EXPECT_STREQ(Zone(L"Sector_Anticlockwis")->text3, L"e");
    // A floor that had to be placed and a class that had to be replaced are choices made for the
    // pilot, so both have to be named in the report.
    const std::string changes = Changes(report);
    EXPECT_NE(changes.find(
                  "\"Valley Above Ground\": floor 1000ft AGL placed at 2500 ft (ground 1500 ft)"),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("class \"GP\" written as M"), std::string::npos) << changes;
}

TEST_F(OpenAirImport, EveryLineFitsAndTheCircleKeepsItsRadius) {
    ASSERT_TRUE(Import().ok);
    std::istringstream lines(Read("zones.txt"));
    std::string line;
    int zoneLines = 0;
    while (std::getline(lines, line)) {
        // getline drops the newline, so one is added back: a line may have 398 characters and its
        // newline. Characters are counted, not bytes, which differ once a name has an accent.
        EXPECT_LE(CharacterCount(line) + 1, 399) << line;
        // Comment lines begin with # and stand between the zones, so the rest are counted as
        // zones.
        zoneLines += line[0] != '#' ? 1 : 0;
    }
    EXPECT_EQ(zoneLines, 8);
    for (int i = 0; i < ZoneTable.count; ++i) {
        // 25 is the most vertices a zone is given, and fewer than three enclose nothing.
        EXPECT_LE(ZoneTable.zone[i].vertexCount, 25);
        EXPECT_GE(ZoneTable.zone[i].vertexCount, 3);
    }

    const ZoneRecord* circle = Zone(L"Five_Mile_Circle");
    ASSERT_NE(circle, nullptr);
    // Together with the tolerance below this rules out a crude polygon. Around a circle of 5 NM,
    // 12 even corners stand at 5 / cos(15 degrees) = 5.18 NM and 25 corners at 5.04, both within
    // the 0.25 allowed.
    EXPECT_GE(circle->vertexCount, 12);
    const GeoPoint centre{46.5, 7.25};
    for (int v = 0; v < circle->vertexCount; ++v) {
        // 1852 metres are one nautical mile.
        const double nm =
            DistanceMetres(centre, GeoPoint{circle->latitude[v], circle->longitude[v]}) / 1852.0;
        EXPECT_NEAR(nm, 5.0, 0.25) << "vertex " << v;
    }
}

// Bearings from the centre of the vertices of a sector or arc zone, the
// centre itself left out.
std::vector<double> BearingsFrom(const ZoneRecord& zone, GeoPoint centre) {
    std::vector<double> bearings;
    for (int v = 0; v < zone.vertexCount; ++v) {
        const GeoPoint vertex{zone.latitude[v], zone.longitude[v]};
        // 500 m is far less than the radius of these arcs, yet enough to recognise the centre
        // after its coordinates were rounded for zones.txt.
        if (DistanceMetres(centre, vertex) > 500.0) {
            double bearing = BearingDegrees(centre, vertex);
            // Brings a negative bearing into 0 to 360, so -90 becomes 270; the quarter test that
            // uses these values relies on that range.
            bearings.push_back(bearing < 0.0 ? bearing + 360.0 : bearing);
        }
    }
    return bearings;
}

TEST_F(OpenAirImport, ArcsRunInTheirDirection) {
    ASSERT_TRUE(Import().ok);
    // Clockwise from 0 to 90 degrees is the quarter to the north-east;
    // anticlockwise from 0 to 90 the three quarters round the other way.
    const struct {
        // The centres repeat those of the fixture file and have to change with it: a wrong centre
        // would turn the bearings without any error of its own.
        const wchar_t* name;
        GeoPoint centre;
        bool clockwise;
    } rows[] = {
        {L"Sector_Clockwise", {46.0 + 40.0 / 60.0, 7.5}, true},
        {L"Sector_Anticlockwis", {46.0 + 40.0 / 60.0, 7.0 + 10.0 / 60.0}, false},
        {L"Arc_Clockwise_DB", {46.0 + 50.0 / 60.0, 7.5}, true},
        {L"Arc_Anticlockwise_D", {46.0 + 50.0 / 60.0, 7.0 + 10.0 / 60.0}, false},
    };
    for (const auto& row : rows) {
        const ZoneRecord* zone = Zone(row.name);
        ASSERT_NE(zone, nullptr) << Utf8Of(row.name);
        const std::vector<double> bearings = BearingsFrom(*zone, row.centre);
        // Too few vertices would let a clockwise arc pass without showing any curve.
        ASSERT_GE(bearings.size(), 4u) << Utf8Of(row.name);
        int insideQuarter = 0;
        int beyond = 0;
        for (const double bearing : bearings) {
            // Half a degree of slack on both sides, since rounding can push an end of the arc just
            // past north or east: 359.7 still belongs to the quarter.
            const bool quarter = bearing < 90.5 || bearing > 359.5;
            insideQuarter += quarter ? 1 : 0;
            beyond += quarter ? 0 : 1;
        }
        if (row.clockwise) {
            EXPECT_EQ(beyond, 0) << Utf8Of(row.name);
        } else {
            // Only the two ends lie on the quarter's edges.
            EXPECT_LE(insideQuarter, 2) << Utf8Of(row.name);
            // Three quarters of a circle need several vertices outside the quarter; an arc run the
            // wrong way round would have none there.
            EXPECT_GE(beyond, 6) << Utf8Of(row.name);
        }
    }
}

// The chords between the points of an arc or a circle lie outside it, so
// the outline holds the whole zone: each chord's middle at least the
// radius from the centre.
TEST(OpenAirArcs, ChordsNeverCutIntoTheArc) {
    // The same centre is set again for each airspace, so that none depends on the record before
    // it.
    const std::string centre = "V X=46:30:00 N 007:30:00 E\n";
    // Five ways to describe a curve: two circles by radius, an arc by radius and bearings, one run
    // anticlockwise after V D=-, and one by its two end points. Radii are in nautical miles, as
    // the factor 1852 below reflects.
    const std::vector<Airspace> airspaces =
        ReadOpenAir("AC D\nAN Five\n" + centre + "DC 5\nAC D\nAN Twelve\n" + centre + "DC 12\n" +
                    "AC D\nAN Quarter\n" + centre + "DA 12,0,90\nAC D\nAN Round The Other Way\n" +
                    centre + "V D=-\nDA 5,10,280\nAC D\nAN By Its Ends\n" + centre +
                    "DB 46:38:00 N 007:30:00 E,46:22:00 N 007:30:00 E\n");
    // Fatal, because the table below indexes all five.
    ASSERT_EQ(airspaces.size(), 5u);
    const GeoPoint middle{46.5, 7.5};
    const struct {
        // The rows stand in the order of the airspaces, and the loop pairs the two by index.
        double radiusMetres;
        std::size_t chords; // the whole ring for a circle; an arc's, its closing chord left out
    } rows[] = {
        {5.0 * 1852.0, airspaces[0].outline.size()},
        {12.0 * 1852.0, airspaces[1].outline.size()},
        {12.0 * 1852.0, airspaces[2].outline.size() - 1},
        {5.0 * 1852.0, airspaces[3].outline.size() - 1},
        // The last point is the file's, on a radius of its own.
        {DistanceMetres(middle, GeoPoint{46.0 + 38.0 / 60.0, 7.5}),
         airspaces[4].outline.size() - 2},
    };
    for (std::size_t a = 0; a < airspaces.size(); ++a) {
        const std::vector<GeoPoint>& outline = airspaces[a].outline;
        // A coarse outline would leave few chords to test, and chords outside the arc would then
        // push its corners far out.
        ASSERT_GE(outline.size(), 12u) << airspaces[a].name;
        for (std::size_t i = 0; i < rows[a].chords; ++i) {
            const GeoPoint p = outline[i];
            // The remainder joins the last point to the first, which matters for the circles; for
            // the arcs the loop stops before that closing chord.
            const GeoPoint q = outline[(i + 1) % outline.size()];
            const GeoPoint half{(p.latitude + q.latitude) / 2.0, (p.longitude + q.longitude) / 2.0};
            // The middle is the place on a chord closest to the centre, so if it is outside the
            // arc, the whole chord is. One centimetre is allowed for arithmetic.
            EXPECT_GE(DistanceMetres(middle, half), rows[a].radiusMetres - 0.01)
                << airspaces[a].name << " chord " << i;
        }
    }
}

TEST(OutlineSimplify, LaidAroundTheBulgeAndIntoTheNotch) {
    // A square of 0.1 degree with one vertex pushed out 0.01 degree of
    // latitude (about 0.6 NM) in the middle of its north side, and one
    // pushed in as far in the middle of its south side.
    const std::vector<GeoPoint> truth = {{46.0, 7.0}, {46.1, 7.0}, {46.11, 7.05},
                                         {46.1, 7.1}, {46.0, 7.1}, {46.01, 7.05}};
    // About 1112 m, the length of 0.01 degree of latitude; the notch on the south side is as deep.
    const double bulge = DistanceMetres({46.1, 7.05}, {46.11, 7.05});
    // The notch is filled first (it only adds area), then the bulge is
    // taken in by a side extended.
    std::vector<GeoPoint> around = OutlineAround(truth, 5);
    // The outline has six vertices, so five asks for one to go and four for two.
    ASSERT_EQ(around.size(), 5u);
    // The rule that holds at every vertex count: the simplified outline may be larger than the
    // zone, but must not leave out more than the tolerance.
    EXPECT_LE(UncoveredMetres(truth, around), CoverToleranceMetres);
    const double half = DistanceMetres({46.1, 7.0}, {46.1, 7.05});
    // What the filled notch adds. The middle of the south side is farthest from the true outline,
    // and its distance to the notch's slanting edge is the depth times the cosine of that edge's
    // slope: about 1112 * 0.96, or some 1070 m. Half the north side stands in for half the
    // slightly longer south side, well within the 5 m.
    EXPECT_NEAR(ExcessMetres(truth, around), bulge * std::cos(std::atan(bulge / half)), 5.0);
    around = OutlineAround(truth, 4);
    ASSERT_EQ(around.size(), 4u);
    EXPECT_LE(UncoveredMetres(truth, around), CoverToleranceMetres);
    // Covering the bulge with a side extended adds more than filling the notch does, so only an
    // upper bound is set.
    EXPECT_LE(ExcessMetres(truth, around), 2.0 * bulge);
    // A vertex simply dropped cuts the bulge off.
    const std::vector<GeoPoint> cut = {{46.0, 7.0}, {46.1, 7.0}, {46.1, 7.1}, {46.0, 7.1}};
    // Confirms that the measure itself notices a loss: with the tip cut off, the uncovered
    // distance is the full height of the bulge. Without this the checks above could pass on a
    // measure that gives 0 for anything.
    EXPECT_NEAR(UncoveredMetres(truth, cut), bulge, 5.0);
    EXPECT_LT(UncoveredMetres(truth, truth), 0.001);
}

// Zones written from a text of OpenAir records, read back through the
// system's loader.
class OpenAirText : public OpenAirImport {
  protected:
    // The options are taken by value, so the file added to the inputs stays out of the caller's
    // copy and the same options can serve for a second import. air.txt is overwritten by each
    // call.
    ToolReport ImportText(const std::string& text, ImportOptions options = {}) {
        Write("air.txt", text);
        options.inputs.push_back(PathOf("air.txt"));
        options.directory = directory;
        ToolReport report = ImportOpenAir(options);
        ResetZoneTable();
        LoadZones();
        return report;
    }
    static std::string Summary(const ToolReport& report) { return Joined(report.summaries); }
};

TEST_F(OpenAirText, LimitsThatCannotBeReadShowTheZoneEverywhere) {
    // Where a limit is missing or unreadable the zone is made taller, not dropped: the floor goes
    // to 0 and the ceiling to 99999. The third zone has comments after * within its boundary
    // records, which must not spoil the centre or the radius.
    const ToolReport report = ImportText(SquareZone("Odd Floor", 46.0, 7.0, 0.1, "very low") +
                                         SquareZone("No Ceiling", 46.2, 7.0, 0.1, "2000ft", "") +
                                         "AC D\nAN Circle Commented\nAL SFC\nAH FL95\n"
                                         "V X=46:30:00 N 007:15:00 E *centre\nDC 2 *NM\n");
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 3);
    EXPECT_EQ(ZoneTable.zone[0].floor, 0);
    EXPECT_EQ(ZoneTable.zone[0].ceiling, 3000);
    EXPECT_EQ(ZoneTable.zone[1].floor, 2000);
    EXPECT_EQ(ZoneTable.zone[1].ceiling, 99999);
    EXPECT_STREQ(ZoneTable.zone[2].name, L"Circle_Commented");
    const std::string changes = Changes(report);
    const std::string file = PathOf("air.txt");
    EXPECT_NE(changes.find(file + " line 1 \"Odd Floor\": floor \"very low\" not understood: "
                                  "taken as the ground (0 ft)"),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find(file + " line 9 \"No Ceiling\": ceiling missing: taken as unlimited"),
              std::string::npos)
        << changes;
}

TEST_F(OpenAirText, TypesComeFromAYAndTheWordIsKept) {
    // substr(5) cuts the leading "AC D" and its newline from the generated square, so that the AC
    // and AY records written before it take their place. It depends on the class record coming
    // first and having that length.
    const ToolReport report =
        ImportText("AC C\nAY PROHIBITED\n" + SquareZone("Prohibited", 46.0, 7.0, 0.1).substr(5) +
                   "AC UNCLASSIFIED\nAY R\n" + SquareZone("Restricted", 46.2, 7.0, 0.1).substr(5) +
                   "AC G\nAY DANGER\n" + SquareZone("Danger", 46.4, 7.0, 0.1).substr(5) +
                   "AC D\nAY TMZ\n" + SquareZone("Tmz D", 46.6, 7.0, 0.1).substr(5));
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 4);
    const struct {
        const wchar_t* word;
        char letter;
    } rows[] = {{L"PROHIB", 'P'}, {L"R", 'R'}, {L"DANGER", 'N'}, {L"TMZ", 'D'}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(ZoneTable.zone[i].text2, rows[i].word) << i;
        EXPECT_EQ(ZoneClassLetters[ZoneTable.zone[i].zoneClass][0], rows[i].letter) << i;
    }
}

TEST_F(OpenAirText, AboveGroundOverTheLowAndTheHighGround) {
    // The three upper zones surround the limit of 19500 ft set below: FL200 is above it, FL195
    // exactly on it, 19499 ft just under. The limit itself counts as above, so one zone of the
    // three remains.
    const std::string zones = SquareZone("Valley", 46.0, 7.0, 0.1, "1000ft AGL", "2000ft AGL") +
                              SquareZone("High Up", 46.2, 7.0, 0.1, "FL200", "FL300") +
                              SquareZone("At Below", 46.4, 7.0, 0.1, "FL195", "FL245") +
                              SquareZone("Just Under", 46.6, 7.0, 0.1, "19499ft", "FL245");
    ImportOptions options;
    // Floors are placed over the low ground and ceilings over the high ground, so the zone can
    // only grow: 1000 + 500 = 1500 for the floor, 2000 + 3000 = 5000 for the ceiling.
    options.groundLowFeet = 500.0;
    options.groundHighFeet = 3000.0;
    options.belowFeet = 19500.0;
    ToolReport report = ImportText(zones, options);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 2);
    EXPECT_STREQ(ZoneTable.zone[1].name, L"Just_Under");
    EXPECT_EQ(ZoneTable.zone[0].floor, 1500);
    EXPECT_EQ(ZoneTable.zone[0].ceiling, 5000);
    const std::string changes = Changes(report);
    // Named once, with both limits.
    EXPECT_NE(changes.find("\"Valley\": floor 1000ft AGL placed at 1500 ft (ground 500 ft); "
                           "ceiling 2000ft AGL placed at 5000 ft (ground 3000 ft)\n"),
              std::string::npos)
        << changes;
    // The first and the last occurrence are the same, so the zone is named once.
    EXPECT_EQ(changes.find("Valley"), changes.rfind("Valley")) << changes;
    EXPECT_NE(
        Summary(report).find("2 zones left out with their floor at or above --below 19500 ft"),
        std::string::npos)
        << Summary(report);

    // Without --ground: the highest airfield or obstacle of the directory;
    // an AGL zone left out is not named.
    Write("waypoints.txt", "LOWFIELD 46.05 7.05 A 1200\nMAST 46.06 7.06 O 4100\nHILL 46.1 7.1 R\n");
    ImportOptions near;
    // This import has neither a ground nor --below, so the four zones near each other all remain.
    // Far Away lies more than three degrees of latitude north of them, some 200 NM, and falls
    // outside the 100 NM.
    near.radiusNm = 100.0;
    report = ImportText(zones + SquareZone("Far Away", 50.0, 7.0, 0.1, "500ft AGL"), near);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 4);
    // Of the heights in the waypoint file only airfields and obstacles count, and the mast's 4100
    // is the highest: the ceiling becomes 2000 + 4100 = 6100. The floor stays over ground 0,
    // because a known high point says nothing about the lowest ground.
    EXPECT_EQ(ZoneTable.zone[0].floor, 1000);
    EXPECT_EQ(ZoneTable.zone[0].ceiling, 6100);
    EXPECT_NE(Summary(report).find("ground under AGL limits: floors 0 ft, ceilings 4100 ft (the "
                                   "highest airfield or obstacle of waypoints.txt)"),
              std::string::npos)
        << Summary(report);
    // Its floor above ground would have been reported had the zone been written; for one left out
    // that would be noise.
    EXPECT_EQ(Changes(report).find("Far Away"), std::string::npos) << Changes(report);

    // No ground known: an AGL ceiling could be anywhere above the floor, so
    // it is unlimited; the floor stays on the lowest ground, 0.
    Write("waypoints.txt", "HILL 46.1 7.1 R\n");
    report = ImportText(zones, near);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 4);
    EXPECT_EQ(ZoneTable.zone[0].floor, 1000);
    EXPECT_EQ(ZoneTable.zone[0].ceiling, 99999);
    EXPECT_NE(Changes(report).find("\"Valley\": floor 1000ft AGL placed at 1000 ft (ground 0 ft); "
                                   "ceiling 2000ft AGL taken as unlimited (no ground known)\n"),
              std::string::npos)
        << Changes(report);
    // The summary must also say what to do about it, by naming the option that gives the ground.
    EXPECT_NE(Summary(report).find(
                  "ground under AGL limits not known (no --ground, no airfield or obstacle in "
                  "waypoints.txt): floors 0 ft, ceilings unlimited; --ground LOW,HIGH places "
                  "them\n"),
              std::string::npos)
        << Summary(report);
}

// The true boundary of a zone, sampled every 100 m: each sample lies inside
// the zone as loaded or within the cover's tolerance of its edge.
double WorstUncovered(const ZoneRecord& zone, const std::vector<GeoPoint>& truth) {
    // The loaded vertices are used, not those the importer computed, so the rounding in zones.txt
    // and the table's own precision are part of what is measured.
    std::vector<GeoPoint> written;
    for (int v = 0; v < zone.vertexCount; ++v) {
        written.push_back(GeoPoint{zone.latitude[v], zone.longitude[v]});
    }
    // Both outlines are laid on one flat plane around the middle of the true one, so distances
    // come out in metres and inside or outside is plain geometry.
    const LocalPlane plane{MiddleOf(truth)};
    const std::vector<PlanePoint> outline = ProjectedPoints(plane, written);
    double worst = 0.0;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const GeoPoint a = truth[i];
        const GeoPoint b = truth[(i + 1) % truth.size()];
        // Enough pieces that none is longer than 100 m: an edge of 250 m gives 2 + 1 = 3 pieces of
        // about 83 m. A zero-length edge between equal points still gets one.
        const int pieces = std::max(1, static_cast<int>(DistanceMetres(a, b) / 100.0) + 1);
        // The far end of an edge is not sampled, since it is the start of the next one.
        for (int s = 0; s < pieces; ++s) {
            const double t = static_cast<double>(s) / pieces;
            const PlanePoint p =
                ToPlane(plane, GeoPoint{a.latitude + (b.latitude - a.latitude) * t,
                                        a.longitude + (b.longitude - a.longitude) * t});
            // A sample inside the outline costs nothing however far from the edge it is; only
            // those outside add their distance.
            if (!InsideOutline(p, outline)) {
                worst = std::max(worst, DistanceToOutline(p, outline));
            }
        }
    }
    return worst;
}

TEST_F(OpenAirText, OutlinesContainTheirTrueBoundary) {
    // A comb of five deep teeth (concave, 40 vertices) and a 12 NM circle
    // (hundreds of points on the ellipsoid), each far beyond 25 vertices.
    std::string comb = "AC D\nAN Comb\nAL SFC\nAH 3000ft\n";
    std::vector<GeoPoint> combTruth;
    for (int tooth = 0; tooth < 5; ++tooth) {
        // The teeth stand side by side, 0.04 degree apart, so the last point of one and the first
        // of the next fall on the same place. The outline therefore holds doubled points, which
        // the import has to cope with.
        const double west = 7.0 + tooth * 0.04;
        for (const GeoPoint p : {GeoPoint{46.0, west}, GeoPoint{46.2, west + 0.005},
                                 GeoPoint{46.2, west + 0.015}, GeoPoint{46.03, west + 0.02},
                                 GeoPoint{46.03, west + 0.025}, GeoPoint{46.2, west + 0.03},
                                 GeoPoint{46.2, west + 0.035}, GeoPoint{46.0, west + 0.04}}) {
            combTruth.push_back(p);
        }
    }
    for (const GeoPoint& p : combTruth) {
        char line[64];
        std::snprintf(line, sizeof line, "DP %.6f N %.6f E\n", 0.0, 0.0);
        // Counted in whole tenths of a second, 36000 to the degree and 600 to the minute, so the
        // rounding is done once and the seconds can never print as 60.0. 46.03 gives 1657080,
        // which is 46 degrees, 2761 % 60 = 1 minute and 480 tenths: 46:01:48.0.
        const long lat = std::lround(p.latitude * 3600.0 * 10.0);
        const long lon = std::lround(p.longitude * 3600.0 * 10.0);
        std::snprintf(line, sizeof line, "DP %ld:%02ld:%04.1f N %03ld:%02ld:%04.1f E\n",
                      lat / 36000, lat / 600 % 60, lat % 600 / 10.0, lon / 36000, lon / 600 % 60,
                      lon % 600 / 10.0);
        comb += line;
    }
    const std::string circle =
        "AC C\nAN Circle\nAL SFC\nAH FL95\nV X=46:30:00 N 007:30:00 E\nDC 12\n";
    const ToolReport report = ImportText(comb + circle);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 2);
    EXPECT_LE(ZoneTable.zone[0].vertexCount, 25);
    EXPECT_LE(WorstUncovered(ZoneTable.zone[0], combTruth), CoverToleranceMetres);

    std::vector<GeoPoint> circleTruth;
    const GeoPoint centre{46.5, 7.5};
    // A point at each tenth of a degree, about 39 m apart on this radius, so the short straight
    // lines between them hardly differ from the circle.
    for (int i = 0; i < 3600; ++i) {
        circleTruth.push_back(Destination(centre, i / 10.0, 12.0 * 1852.0));
    }
    EXPECT_LE(WorstUncovered(ZoneTable.zone[1], circleTruth), CoverToleranceMetres);
    // A polygon around a circle lies outside it by less than a mile.
    for (int v = 0; v < ZoneTable.zone[1].vertexCount; ++v) {
        const double nm = DistanceMetres(centre, GeoPoint{ZoneTable.zone[1].latitude[v],
                                                          ZoneTable.zone[1].longitude[v]}) /
                          1852.0;
        // No vertex may lie inside the radius, or the sides next to it would cut into the circle.
        // 25 even corners would stand at 12 / cos(7.2 degrees) = 12.1 NM, which leaves some room
        // below 12.5.
        EXPECT_GE(nm, 12.0) << v;
        EXPECT_LT(nm, 12.5) << v;
    }
    // How far each outline lies outside: in zones.txt above its zone.
    const std::string zones = Read("zones.txt");
    EXPECT_NE(zones.find("line 1 \"Comb\": "), std::string::npos) << zones;
    // The newline and the zone's name are part of the search, which proves that the comment stands
    // directly above its zone.
    EXPECT_NE(zones.find(" NM outside the true boundary at most\nComb D"), std::string::npos)
        << zones;
}

// A long name makes a long comment above its zone: cut to one line, it
// loads as one comment, and check finds the directory clean.
TEST_F(OpenAirText, CommentsOfLongNamesStayOneLine) {
    // Longer by itself than the 398 characters a line can hold, so the name cannot fit in a
    // comment whole.
    const std::string name(450, 'N');
    const ToolReport report = ImportText(SquareZone(name, 46.0, 7.0, 0.1));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(ZoneTable.count, 1);
    std::istringstream lines(Read("zones.txt"));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(CharacterCount(line) + 1, 399) << line;
    }
    const ToolReport check = CheckDirectory(directory);
    // Findings on other files are let through, as this test directory is not a complete one; only
    // those that mention zones.txt count.
    for (const std::string& finding : check.changes) {
        EXPECT_EQ(finding.find("zones.txt"), std::string::npos) << finding;
    }
}

TEST_F(OpenAirText, TwoFilesShareAZoneWrittenOnce) {
    Write("national.txt",
          SquareZone("Shared CTR", 46.0, 7.0, 0.1) + SquareZone("National Only", 46.2, 7.0, 0.1));
    Write("notam.txt", SquareZone("Notam Area", 46.4, 7.0, 0.1) +
                           SquareZone("Shared CTR", 46.0, 7.0, 0.1) +
                           SquareZone("Shared CTR", 46.0, 7.0, 0.1, "SFC", "4000ft"));
    // The import is called directly because ImportText would add a file of its own. The order of
    // the inputs is the order of the zones in the table.
    ImportOptions options;
    options.inputs = {PathOf("national.txt"), PathOf("notam.txt")};
    options.directory = directory;
    const ToolReport report = ImportOpenAir(options);
    ASSERT_TRUE(report.ok) << report.error;
    ResetZoneTable();
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 4);
    EXPECT_STREQ(ZoneTable.zone[0].name, L"Shared_CTR");
    EXPECT_STREQ(ZoneTable.zone[1].name, L"National_Only");
    EXPECT_STREQ(ZoneTable.zone[2].name, L"Notam_Area");
    // Same name and outline as the first zone, but its ceiling differs. A duplicate has to agree
    // in its limits too, or a layer of airspace would be lost.
    EXPECT_EQ(ZoneTable.zone[3].ceiling, 4000); // other limits: another zone
    const std::string summary = Summary(report);
    EXPECT_NE(summary.find(PathOf("notam.txt") + ": 3 airspaces read"), std::string::npos);
    // Two zones from the first file and three from the second make five read; the repeated one is
    // dropped, so four are written.
    EXPECT_NE(summary.find("zones.txt: 4 of 5 zones read written"), std::string::npos) << summary;
    EXPECT_NE(summary.find("1 zone left out as duplicates of a zone read before"),
              std::string::npos)
        << summary;
}

// Each file within the most one import takes, the two together beyond it:
// refused whole, zones.txt as it was.
TEST_F(OpenAirText, SeveralFilesTogetherAreHeldToWhatOneImportTakes) {
    std::string half;
    // The bound is inclusive, which makes each file one record more than half: with a limit of
    // 30000 that is 15001 each and 30002 together. A bare class record is enough to count as an
    // airspace.
    for (std::size_t i = 0; i <= MaxOpenAirAirspaces / 2; ++i) {
        half += "AC D\n";
    }
    Write("east.txt", half);
    Write("west.txt", half);
    // Kept for the comparison at the end, which shows that the refusal comes before anything is
    // written.
    const std::string before = Read("zones.txt");
    ImportOptions options;
    options.inputs = {PathOf("east.txt"), PathOf("west.txt")};
    options.directory = directory;
    const ToolReport report = ImportOpenAir(options);
    EXPECT_FALSE(report.ok);
    // Exit status 2, unlike the 1 of an import that wrote its zones but had to leave some out near
    // the route.
    EXPECT_EQ(ExitStatusOf(report), 2);
    EXPECT_EQ(report.error, PathOf("east.txt") + ", " + PathOf("west.txt") +
                                ": more than 30000 airspaces together, more than one import "
                                "takes; import the country you fly");
    EXPECT_EQ(Read("zones.txt"), before);
}

// 250 small zones around the middle of the file, and a route far to the
// east that crosses three zones of its own: the route's zones are kept.
std::string CrowdedFile() {
    std::string text;
    // Ten rows of 25, in steps of 0.05 degree: number 26 stands at 46.05, 7.05. The squares
    // measure 0.02, so they do not touch one another.
    for (int i = 0; i < 250; ++i) {
        text += SquareZone("Crowd " + std::to_string(i), 46.0 + (i / 25) * 0.05,
                           7.0 + (i % 25) * 0.05, 0.02);
    }
    for (int i = 0; i < 3; ++i) {
        // Starting at 45.95 with sides of 0.1, these squares lie across latitude 46.0, where the
        // tests put their route. At 9.0 to 9.7 east they are far from the crowd, which ends near
        // 8.2.
        text += SquareZone("On Route " + std::to_string(i), 45.95, 9.0 + i * 0.3, 0.1);
    }
    return text;
}

TEST_F(OpenAirText, ZonesOnTheRouteAreKeptWhereverTheFileIsCentred) {
    Write("waypoints.txt", "START 46.0 8.9 A 1000\nGOAL 46.0 9.8 A 1200\n");
    // No option names this route: B1.txt is found in the directory by itself.
    Write("B1.txt", "START\nGOAL\n");
    ImportOptions noCorridor;
    // Without a corridor, nearness to the route is the sole ground on which the three zones are
    // kept.
    noCorridor.corridorNm = 0.0;
    const ToolReport report = ImportText(CrowdedFile(), noCorridor);
    ASSERT_TRUE(report.ok) << report.error;
    // 253 zones are read and the table holds 200, hence the 53 reported below.
    ASSERT_EQ(ZoneTable.count, 200);
    int onRoute = 0;
    for (int i = 0; i < ZoneTable.count; ++i) {
        onRoute += std::wcsncmp(ZoneTable.zone[i].name, L"On_Route", 8) == 0 ? 1 : 0;
    }
    EXPECT_EQ(onRoute, 3);
    const std::string summary = Summary(report);
    EXPECT_NE(summary.find("route B1.txt: 2 points, "), std::string::npos) << summary;
    EXPECT_NE(summary.find("distances measured to the routes"), std::string::npos) << summary;
    EXPECT_NE(summary.find("53 zones left out beyond the 200 nearest"), std::string::npos)
        << summary;
}

// --radius leaves out what lies beyond it, but never a zone within the
// corridor of the route.
TEST_F(OpenAirText, TheRadiusNeverReachesIntoTheCorridor) {
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 9.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    ImportOptions options;
    // The radius is far smaller than the distance of either zone from the leg, so what saves the
    // first is the corridor. Five minutes of latitude are 5 NM, within the 20 NM that apply when
    // none is given; half a degree is 30 NM and outside.
    options.radiusNm = 1.0;
    const ToolReport report = ImportText(SquareZone("Five Off", 46.0 + 5.0 / 60.0, 7.5, 0.05) +
                                             SquareZone("Thirty Off", 46.5, 7.5, 0.05),
                                         options);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 1);
    EXPECT_STREQ(ZoneTable.zone[0].name, L"Five_Off");
    EXPECT_NE(Summary(report).find("1 zone left out beyond --radius 1 NM\n"), std::string::npos)
        << Summary(report);
}

TEST_F(OpenAirText, AZoneCrossedByTheRouteAmongCloserZonesAroundTheCentre) {
    // The crowd lies around the given centre; without a route the zones on
    // the route are the farthest and are left out; given the route they are
    // kept.
    ImportOptions centred;
    // The given centre lies in the middle of the crowd. This first import runs before any waypoint
    // or route file is written, so distances can only be measured from the centre.
    centred.centre = GeoPoint{46.25, 7.6};
    ToolReport report = ImportText(CrowdedFile(), centred);
    ASSERT_TRUE(report.ok) << report.error;
    // The same three zones that are kept below are the farthest ones here.
    for (int i = 0; i < ZoneTable.count; ++i) {
        EXPECT_NE(std::wcsncmp(ZoneTable.zone[i].name, L"On_Route", 8), 0);
    }
    Write("waypoints.txt", "START 46.0 8.9 A 1000\nGOAL 46.0 9.8 A 1200\n");
    Write("leg.txt", "START\nGOAL\n");
    // A copy with the same centre, so the route is the one thing that changes. leg.txt has to be
    // named because it is not among the route files found by themselves.
    ImportOptions routed = centred;
    routed.routes = {"leg.txt"};
    routed.corridorNm = 0.0;
    report = ImportText(CrowdedFile(), routed);
    ASSERT_TRUE(report.ok) << report.error;
    // The last zone in the file is also the last in the table: the nearest are selected, but
    // written in the order they were read.
    EXPECT_STREQ(ZoneTable.zone[ZoneTable.count - 1].name, L"On_Route_2");
}

// The program draws a zone only while its first vertex lies within a degree
// of latitude and two of longitude of the aircraft: a long zone the route
// crosses at its far end starts at the vertex nearest the route.
TEST_F(OpenAirText, AZoneStartsAtItsVertexNearestTheRoute) {
    Write("waypoints.txt", "START 46.0 8.9 A 1000\nGOAL 46.0 9.8 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    // The records begin with the southern corners, 1.5 degrees from the route at 46.0, so a zone
    // written in the file's order would start at the wrong end.
    const ToolReport report = ImportText("AC R\nAN Long Range\nAL SFC\nAH FL95\n"
                                         "DP 44:30:00 N 009:12:00 E\nDP 44:30:00 N 009:24:00 E\n"
                                         "DP 46:06:00 N 009:24:00 E\nDP 46:06:00 N 009:12:00 E\n");
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(ZoneTable.count, 1);
    EXPECT_EQ(ZoneTable.zone[0].vertexCount, 4);
    // The ring is turned without losing a corner: a northern vertex comes first and a southern one
    // is third. The literals are floats, since the table stores floats and the comparison is
    // exact.
    EXPECT_EQ(ZoneTable.zone[0].latitude[0], 46.1f);
    EXPECT_EQ(ZoneTable.zone[0].latitude[2], 44.5f);
}

TEST_F(OpenAirText, AZoneNearTheRouteThatDoesNotFitFailsTheImport) {
    // 205 zones within 20 NM of the leg: five cannot be written.
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 9.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    std::string text;
    // The zones alternate between 46.05 and 46.15, about 3 and 9 NM north of the leg, and run east
    // to about 8.84, so each lies beside the leg and within the corridor.
    for (int i = 0; i < 205; ++i) {
        text +=
            SquareZone("Near " + std::to_string(i), 46.05 + (i % 2) * 0.1, 7.0 + i * 0.009, 0.005);
    }
    const ToolReport report = ImportText(text);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "written, but 5 zones within 20 NM of the route left out");
    // Failing does not undo the work: the 200 nearest are in zones.txt, and the failure makes sure
    // the pilot learns of the other five.
    EXPECT_EQ(ZoneTable.count, 200);
    const std::string changes = Changes(report);
    EXPECT_NE(changes.find(" from the route: left out, the program holds 200"), std::string::npos)
        << changes;
    // Through the program: exit 1.
    Write("air.txt", text);
    const ProgramOutput out =
        RunDataTool("import-openair " + PathOf("air.txt") + " --dir " + directory);
    EXPECT_EQ(out.exitCode, 1) << out.output;
    EXPECT_NE(out.output.find("written, but 5 zones within 20 NM of the route left out"),
              std::string::npos);
}

// A zone that cannot be drawn (its points not understood) near the route
// fails the import as one that does not fit; far from it, it is listed.
TEST_F(OpenAirText, AZoneNearTheRouteThatCannotBeDrawnFailsTheImport) {
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 9.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    // The third point has 65 minutes and is refused, which leaves two. One boundary record is
    // lost, so where the zone really reaches is unknown.
    const std::string twoPoints = "AC R\nAN Two Points\nAL SFC\nAH FL95\n"
                                  "DP 46:05:00 N 007:30:00 E\nDP 46:05:00 N 007:40:00 E\n"
                                  "DP 46:65:00 N 007:40:00 E\n";
    // Two good points and nothing unreadable: its place is known to be two degrees from the route,
    // so leaving it out need not fail the import.
    const std::string farAway = "AC R\nAN Far Two\nAL SFC\nAH FL95\n"
                                "DP 48:05:00 N 007:30:00 E\nDP 48:05:00 N 007:40:00 E\n";
    // Its radius not read, a circle far from the route may reach it.
    const std::string noRadius =
        "AC R\nAN No Radius\nAL SFC\nAH FL95\nV X=48:00:00 N 011:00:00 E\nDC 5 NM\n";
    // Three of the four zones cannot be drawn, and two of these count as near the route: the one
    // beside it and the one whose extent is unknown.
    ToolReport report =
        ImportText(SquareZone("Fine", 46.1, 7.5, 0.1) + twoPoints + farAway + noRadius);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "written, but 2 zones within 20 NM of the route left out");
    EXPECT_EQ(ZoneTable.count, 1);
    const std::string changes = Changes(report);
    for (const char* name : {"\"Two Points\"", "\"No Radius\""}) {
        EXPECT_NE(changes.find(std::string(name) +
                               ", where it lies unknown (boundary records not understood): left "
                               "out, fewer than three points\n"),
                  std::string::npos)
            << changes;
    }
    EXPECT_NE(changes.find("\"Far Two\" left out: fewer than three points"), std::string::npos)
        << changes;
    // With the comma the name would open the message for zones near the route, which must not be
    // used for the far one.
    EXPECT_EQ(changes.find("\"Far Two\", "), std::string::npos) << changes;
    EXPECT_NE(Summary(report).find("3 zones left out that cannot be drawn"), std::string::npos)
        << Summary(report);

    // The same far zone without the other two: the import now succeeds, so it was not the cause of
    // the failure above.
    report = ImportText(SquareZone("Fine", 46.1, 7.5, 0.1) + farAway);
    EXPECT_TRUE(report.ok) << report.error;
}

// A boundary record not understood may leave the outline smaller than the
// zone: the zone is written and always named; near the route the import
// fails, far from it it goes on.
TEST_F(OpenAirText, AZoneWithABoundaryRecordNotUnderstoodIsNamedAndFailsNearTheRoute) {
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 9.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    // A rectangle whose fourth boundary record has 1X for its minutes. Dropping that point leaves
    // four good corners, so the zone can still be drawn, unlike those in the test before.
    const auto zone = [](const std::string& name, const std::string& latitude) {
        return "AC R\nAN " + name + "\nAL SFC\nAH FL95\nDP " + latitude +
               ":05:00 N 007:30:00 E\nDP " + latitude + ":05:00 N 007:40:00 E\nDP " + latitude +
               ":15:00 N 007:40:00 E\nDP " + latitude + ":1X:00 N 007:35:00 E\nDP " + latitude +
               ":15:00 N 007:30:00 E\n";
    };
    // At 46 degrees the zone lies 5 to 15 NM from the leg, within the corridor; at 48, used
    // further down, it is some 120 NM away.
    ToolReport report = ImportText(zone("Gap Near", "46"));
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "written, but 1 zone within 20 NM of the route may be drawn smaller "
                            "than they are (named above)");
    EXPECT_EQ(ZoneTable.count, 1);
    // Looked up among the warnings and not through Changes, because this message must reach the
    // pilot without --verbose.
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("\"Gap Near\": 1 boundary record not understood, so its "
                                      "outline may be drawn smaller than the zone"),
              std::string::npos)
        << report.warnings[0];

    report = ImportText(zone("Gap Far", "48"));
    // Distance decides whether the import fails, but not whether the zone is named: the warning is
    // the same.
    EXPECT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("\"Gap Far\": 1 boundary record not understood"),
              std::string::npos)
        << report.warnings[0];
}

TEST_F(OpenAirImport, KeepsTheTwoHundredZonesNearestTheCentre) {
    std::string text;
    // Circles one minute of latitude apart, so Z75 stands at 47:15 and 75 NM from the centre at
    // 46.0. The number in the name is thus the distance in miles, and the 200 nearest are Z0 to
    // Z199.
    for (int i = 0; i < 210; ++i) {
        char zone[200];
        std::snprintf(zone, sizeof zone,
                      "AC D\nAN Z%d\nAL SFC\nAH 3000ft\nV X=%02d:%02d:00 N 007:00:00 E\nDC 1\n", i,
                      46 + i / 60, i % 60);
        text += zone;
    }
    Write("many.txt", text);
    ImportOptions options;
    // Uses the single input field, where the tests on text fill the list; the import takes either.
    options.input = PathOf("many.txt");
    options.directory = directory;
    options.centre = GeoPoint{46.0, 7.0};
    const ToolReport report = ImportOpenAir(options);
    ASSERT_TRUE(report.ok) << report.error;
    ResetZoneTable();
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 200);
    EXPECT_STREQ(ZoneTable.zone[0].name, L"Z0");
    EXPECT_STREQ(ZoneTable.zone[199].name, L"Z199");
    const std::string summary = Joined(report.summaries);
    EXPECT_NE(summary.find("centre 46.00000,7.00000 (--centre): distances measured from it"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("10 zones left out beyond the 200 nearest"), std::string::npos)
        << summary;
}

TEST(OpenAirOptions, FilesRoutesGroundAndBelow) {
    const char* arguments[] = {"tarnwheel-data", "import-openair", "a.txt",      "b.txt",
                               "--dir",          "/tmp",           "--route",    "B1.txt",
                               "--route",        "/x/B2.txt",      "--ground",   "500,3000",
                               "--below",        "FL095",          "--corridor", "10"};
    DataOptions options;
    std::string error;
    // The parser takes argv as main receives it, which is why the const is cast away.
    ASSERT_TRUE(ParseDataOptions(static_cast<int>(std::size(arguments)),
                                 const_cast<char**>(arguments), &options, &error))
        << error;
    EXPECT_EQ(options.import.inputs, (std::vector<std::string>{"a.txt", "b.txt"}));
    // The first of several files is also put into the single input field.
    EXPECT_EQ(options.import.input, "a.txt");
    // A repeated --route adds to the list in the order given, and a full path is kept as it
    // stands.
    EXPECT_EQ(options.import.routes, (std::vector<std::string>{"B1.txt", "/x/B2.txt"}));
    EXPECT_EQ(options.import.groundLowFeet, 500.0);
    EXPECT_EQ(options.import.groundHighFeet, 3000.0);
    EXPECT_EQ(options.import.belowFeet, 9500.0);
    EXPECT_EQ(options.import.corridorNm, 10.0);
    const struct {
        const char* text;
        // Zero can serve as the mark for a refusal because 0 itself is refused: every zone has its
        // floor at or above it, so nothing would be left to import.
        double feet; // 0: refused
    } belows[] = {{"9500", 9500.0}, {"9500ft", 9500.0}, {"FL95", 9500.0}, {"FL095", 9500.0},
                  {"fl95", 9500.0}, {"FL195", 19500.0}, {"FL", 0.0},      {"high", 0.0},
                  {"95FL", 0.0},    {"0", 0.0},         {"-500", 0.0},    {"FL0", 0.0}};
    for (const auto& row : belows) {
        const char* argv[] = {"tarnwheel-data", "import-openair", "a.txt", "--dir",
                              "/tmp",           "--below",        row.text};
        // Fresh options for each row, so no value is carried over from the row before.
        DataOptions parsed;
        const bool ok = ParseDataOptions(7, const_cast<char**>(argv), &parsed, &error);
        EXPECT_EQ(ok, row.feet > 0.0) << row.text;
        if (ok) {
            EXPECT_EQ(parsed.import.belowFeet, row.feet) << row.text;
        }
    }
    // The low ground may not be above the high one, the value must be a number, and a comma must
    // be followed by a second one.
    for (const char* ground : {"3000,500", "x", "500,"}) {
        const char* wrong[] = {"tarnwheel-data", "import-openair", "a.txt", "--dir",
                               "/tmp",           "--ground",       ground};
        DataOptions ignored;
        EXPECT_FALSE(ParseDataOptions(7, const_cast<char**>(wrong), &ignored, &error)) << ground;
    }
}

} // namespace
