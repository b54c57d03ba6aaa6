// CUP waypoints into waypoints.txt, read back through the system's loader.
#include "data_tool_fixture.h"

#include "cup_reader.h"
#include "navdb/waypoint_file.h"
#include "waypoint_import.h"

#include <cmath>
#include <cwchar>

namespace {

// Checks CUP waypoints first as text in memory, then as a whole import on disk. The CupFields and
// CupColumns tests hand strings to the field parsers and to ReadCup and compare the values they
// return. The CupImport tests run ImportCup into the fixture's temporary directory, load the
// waypoints.txt it leaves with LoadWaypoints and look into WaypointTable. That table is global, so
// ResetWaypointTable comes before each load, and an index found by IndexOf is good only until the
// next one.
TEST(CupFields, QuotedFieldsKeepTheirCommasAndQuotes) {
    const auto fields = SplitCupFields(R"("Saanen, Gstaad",LSGK,,"say ""hi""",4629.100N)");
    // ASSERT rather than EXPECT, since the lines below index the fields. The empty text between
    // two commas counts as a field, the comma within quotes separates nothing, and a doubled quote
    // becomes one.
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "Saanen, Gstaad");
    EXPECT_EQ(fields[1], "LSGK");
    EXPECT_EQ(fields[2], "");
    EXPECT_EQ(fields[3], "say \"hi\"");
}

TEST(CupFields, CoordinatesAndUnits) {
    double degrees = 0.0;
    EXPECT_TRUE(ParseCupLatitude("4807.038N", &degrees));
    // 4807.038 is 48 degrees and 7.038 minutes. EXPECT_EQ compares doubles exactly, so the parser
    // must round just as degrees plus minutes / 60 does.
    EXPECT_EQ(degrees, 48.0 + 7.038 / 60.0);
    EXPECT_TRUE(ParseCupLongitude("01131.000W", &degrees));
    // West comes out negative: 011 degrees and 31 minutes give about -11.5167.
    EXPECT_EQ(degrees, -(11.0 + 31.0 / 60.0));
    EXPECT_FALSE(ParseCupLatitude("4867.000N", &degrees));  // 67 minutes
    EXPECT_FALSE(ParseCupLongitude("1131.000E", &degrees)); // degrees need three digits

    const struct {
        const char* text;
        // Elevations are returned in feet whatever unit the text has: 505.0m is about 1656.8.
        // Lengths, further down, are returned in metres: 0.5nm is 926.
        double expected;
    } elevations[] = {{"505.0m", 505.0 / 0.3048}, {"1657ft", 1657.0}, {"12.5 FT", 12.5}};
    for (const auto& row : elevations) {
        // A fresh optional for each row, so that a value left by the row before cannot satisfy the
        // comparison; an empty one equals no number.
        std::optional<double> feet;
        EXPECT_TRUE(ParseCupElevation(row.text, &feet)) << row.text;
        EXPECT_EQ(feet, row.expected) << row.text;
    }
    const struct {
        const char* text;
        double expected;
    } lengths[] = {{"1200.0m", 1200.0},
                   {"0.5nm", 0.5 * 1852.0},
                   {"0.7ml", 0.7 * 1609.344},
                   {"3900ft", 3900.0 * 0.3048},
                   {"2950.5 FT", 2950.5 * 0.3048}};
    for (const auto& row : lengths) {
        std::optional<double> metres;
        EXPECT_TRUE(ParseCupLength(row.text, &metres)) << row.text;
        EXPECT_EQ(metres, row.expected) << row.text;
    }
    // An empty length is accepted and gives no value, whereas an unknown unit is an error. Callers
    // have to look at both the result and the optional.
    std::optional<double> none;
    EXPECT_TRUE(ParseCupLength("", &none));
    EXPECT_FALSE(none);
    EXPECT_FALSE(ParseCupLength("1200yd", &none));
}

TEST(CupFields, StyleBeyondAnIntIsNoStyle) {
    // The style is read as a number and its fraction dropped, so 2.9 is 2. Converting a double
    // outside the range of int, or a NaN, is undefined in C++, so the range has to be checked
    // before the cast; 2147483648 is the first value too large.
    const struct {
        const char* field;
        int style;
    } rows[] = {{"5", 5}, {"2.9", 2}, {"1.3e79", 0}, {"-1.3e79", 0}, {"2147483648", 0}, {"nan", 0}};
    for (const auto& row : rows) {
        // Only the last column varies. The position is valid and the elevation empty, and the
        // waypoint must be kept even when its style is unusable.
        const CupFile cup = ReadCup(
            std::string("name,code,country,lat,lon,elev,style\nP,,CH,4630.000N,00720.000E,,") +
            row.field + "\n");
        ASSERT_EQ(cup.waypoints.size(), 1u) << row.field;
        EXPECT_EQ(cup.waypoints[0].style, row.style) << row.field;
    }
}

// The header's names place the columns, in any order and in any case; a
// file without a header has them in the standard order.
TEST(CupColumns, ByTheHeadersNamesOrInTheStandardOrder) {
    // All four texts describe the same airfield, so one set of expectations serves them all and a
    // misplaced column shows up as a wrong value.
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"standard header",
         "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n"
         "\"Saanen, Gstaad\",LSGK,CH,4629.100N,00715.000E,1008.0m,5,80,1400m,30m,,,,\n"},
        {"no header", "\"Saanen, Gstaad\",LSGK,CH,4629.100N,00715.000E,1008.0m,5,80,1400m\n"},
        {"another order",
         "code,lat,lon,Name,rwlen,rwdir,style,elev,desc\n"
         "LSGK,4629.100N,00715.000E,\"Saanen, Gstaad\",1400m,80,5,1008.0m,\"Paved\"\n"},
        {"header in capitals, runway in feet",
         "CODE,NAME,LAT,LON,ELEV,STYLE,RWDIR,RWLEN\n"
         "LSGK,\"Saanen, Gstaad\",4629.100N,00715.000E,1008.0m,5,80,4593.175853ft\n"},
    };
    for (const auto& file : files) {
        const CupFile cup = ReadCup(file.text);
        ASSERT_EQ(cup.waypoints.size(), 1u) << file.name;
        // The streamed message is evaluated only when the expectation fails, so refused[0] is read
        // only when there is an element.
        EXPECT_TRUE(cup.refused.empty()) << file.name << ": " << cup.refused[0];
        const CupWaypoint& point = cup.waypoints[0];
        EXPECT_EQ(point.name, "Saanen, Gstaad") << file.name;
        EXPECT_EQ(point.code, "LSGK") << file.name;
        EXPECT_EQ(point.position.latitude, 46.0 + 29.1 / 60.0) << file.name;
        EXPECT_EQ(point.position.longitude, 7.25) << file.name;
        EXPECT_EQ(point.elevationFeet, 1008.0 / 0.3048) << file.name;
        EXPECT_EQ(point.style, 5) << file.name;
        EXPECT_EQ(point.runwayDirection, 80.0) << file.name;
        ASSERT_TRUE(point.runwayMetres) << file.name;
        // Not compared exactly because one row gives the length in feet with six decimals:
        // 4593.175853 * 0.3048 misses 1400 by a few billionths.
        EXPECT_NEAR(*point.runwayMetres, 1400.0, 1e-6) << file.name;
    }
}

// Adds nothing to the fixture but a suite name; each test gets a new, empty program directory.
class CupImport : public DataToolDirectory {};

TEST_F(CupImport, StylesNamesAndTheTasksMarkerThroughTheLoader) {
    ImportOptions options;
    options.input = FixturePath("alps.cup");
    options.directory = directory;
    const ToolReport report = ImportCup(options);
    ASSERT_TRUE(report.ok) << report.error;

    // LoadWaypoints takes no path: it reads the program directory that the fixture's SetUp
    // selected, which is also the one the import wrote to.
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    // Eleven waypoints before the tasks marker, none after it.
    EXPECT_EQ(WaypointTable.count, 11);
    EXPECT_EQ(IndexOf(L"AFTER"), -1);

    // The names are those after the import: spaces become underscores, the comma stays, and a long
    // name is cut, here to 19 characters. A second LSGK gets the suffix _2.
    const struct {
        const wchar_t* name;
        std::int32_t kind;
    } kinds[] = {
        {L"LSGK", 1},        {L"LSTZ", 1},   {L"Reichenbach_Glider_", 1},
        {L"GRASS_STRIP", 1}, {L"SAV", 7},    {L"FRI", 7},
        {L"Pass,_Jaun", 5},  {L"MAST1", 5},  {L"TOWER", 5},
        {L"PP1", 5},         {L"LSGK_2", 5},
    };
    for (const auto& row : kinds) {
        const int index = IndexOf(row.name);
        // IndexOf gives -1 for an unknown name, which must not reach the array access below.
        ASSERT_GE(index, 0) << "no waypoint " << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.kind[index], row.kind) << Utf8Of(row.name);
    }
    // Airfields with runways first, so that they keep them.
    for (int i = 0; i < 3; ++i) {
        // Four of the points above have kind 1, but LSTZ has no runway, so only the first three
        // places are checked. A runwayLat1 of 0.0f stands for no runway.
        EXPECT_EQ(WaypointTable.kind[i], 1) << i;
        EXPECT_NE(WaypointTable.runwayLat1[i], 0.0f) << i;
    }
    // The airfield elevation in feet, from metres and from feet.
    EXPECT_EQ(WaypointTable.elevation[IndexOf(L"LSGK")], 3307.0f);
    EXPECT_EQ(WaypointTable.elevation[IndexOf(L"LSTZ")], 3068.0f);
    // South and west.
    EXPECT_EQ(WaypointTable.latitude[IndexOf(L"PP1")], -46.5f);
    // The file holds five decimals, so the table has the float nearest to -7.33333, not to minus
    // seven and a third.
    EXPECT_EQ(WaypointTable.longitude[IndexOf(L"PP1")], -7.33333f);
    // Without direction and length no runway.
    EXPECT_EQ(WaypointTable.runwayLat1[IndexOf(L"LSTZ")], 0.0f);

    // What was renamed is listed with its line.
    const std::string listed = Joined(report.changes);
    EXPECT_NE(listed.find("line 4: \"Reichenbach Glider Field\" named Reichenbach_Glider_"),
              std::string::npos)
        << listed;
    // The list quotes the name as the CUP file has it, with the file's line, so that a user can
    // trace a renamed point back.
    EXPECT_NE(listed.find("line 12: \"LSGK\" named LSGK_2"), std::string::npos) << listed;
}

TEST_F(CupImport, RunwayEndsLieHalfTheLengthFromTheMidpointAlongTheDirection) {
    ImportOptions options;
    options.input = FixturePath("alps.cup");
    options.directory = directory;
    ASSERT_TRUE(ImportCup(options).ok);
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());

    // The lengths are converted here to metres by the same factors as in the unit tests, so a unit
    // mistaken in the import moves the runway ends by far more than the tolerance.
    const struct {
        const wchar_t* name;
        double direction;
        double metres;
    } runways[] = {
        {L"LSGK", 80.0, 1400.0},                       // metres
        {L"Reichenbach_Glider_", 150.0, 0.5 * 1852.0}, // nautical miles
        {L"GRASS_STRIP", 270.0, 0.4 * 1609.344},       // statute miles
    };
    for (const auto& row : runways) {
        const int i = IndexOf(row.name);
        ASSERT_GE(i, 0);
        ASSERT_NE(WaypointTable.runwayLat1[i], 0.0f) << Utf8Of(row.name);
        const GeoPoint middle{WaypointTable.latitude[i], WaypointTable.longitude[i]};
        const GeoPoint end1{WaypointTable.runwayLat1[i], WaypointTable.runwayLon1[i]};
        const GeoPoint end2{WaypointTable.runwayLat2[i], WaypointTable.runwayLon2[i]};
        // Five decimals in the file and single precision in the table: a
        // metre or two.
        EXPECT_NEAR(DistanceMetres(middle, end1), row.metres / 2.0, 2.5) << Utf8Of(row.name);
        EXPECT_NEAR(DistanceMetres(middle, end2), row.metres / 2.0, 2.5) << Utf8Of(row.name);
        const double ahead = std::remainder(BearingDegrees(middle, end2) - row.direction, 360.0);
        // End 1 lies opposite to the runway's direction. std::remainder folds the difference into
        // -180 to 180: for direction 270 and a measured bearing of 90.2, 90.2 - 270 - 180 is
        // -359.8, which becomes 0.2.
        const double behind =
            std::remainder(BearingDegrees(middle, end1) - row.direction - 180.0, 360.0);
        // Half a degree at the shortest half runway, about 322 m, is 2.8 m sideways, about what
        // the rounding of the coordinates may cost.
        EXPECT_NEAR(ahead, 0.0, 0.5) << Utf8Of(row.name);
        EXPECT_NEAR(behind, 0.0, 0.5) << Utf8Of(row.name);
    }
}

TEST_F(CupImport, KeepsTheHandWrittenLinesAndRefusesAnEmptyImport) {
    Write("waypoints.txt", "# mine\nMINE 46.5 7.25 R\n");
    // A Latin-1 file: its names arrive as the characters they are.
    Write("latin1.cup", "name,code,country,lat,lon,elev,style\n\"Z\xFCrich\",,CH,4727.500N,"
                        "00832.900E,432m,1\n");
    ImportOptions options;
    options.input = PathOf("latin1.cup");
    options.directory = directory;
    const ToolReport report = ImportCup(options);
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(Read("waypoints.txt.bak"), "# mine\nMINE 46.5 7.25 R\n");
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    // One line written by hand and one imported, the hand-written one first.
    ASSERT_EQ(WaypointTable.count, 2);
    EXPECT_STREQ(WaypointTable.name[0], L"MINE");
    EXPECT_STREQ(WaypointTable.name[1], L"Z\u00FCrich");
    EXPECT_NE(Read("waypoints.txt").find("# mine\nMINE 46.5 7.25 R\n"), std::string::npos);

    // Nothing to import leaves both files as they are.
    const std::string imported = Read("waypoints.txt");
    // The header is followed at once by the tasks marker, so the file is well formed but holds no
    // waypoint.
    Write("empty.cup", "name,code,country,lat,lon,elev,style\n-----Related Tasks-----\n");
    options.input = PathOf("empty.cup");
    EXPECT_FALSE(ImportCup(options).ok);
    EXPECT_EQ(Read("waypoints.txt"), imported);
}

// A CUP file of the given waypoints: name i at i hundredths of a degree
// north of 46 N, style 5 for airfields.
std::string GeneratedCup(int count, int airfieldsFrom) {
    std::string text = "name,code,country,lat,lon,elev,style,rwdir,rwlen\n";
    for (int i = 0; i < count; ++i) {
        char line[160];
        // Point 950 has 570 minutes: 9 whole degrees above 46 and 30 left over, written 5530.000N.
        const double minutes = i * 0.6; // 0.01 degree apart
        std::snprintf(line, sizeof line, "\"P%d\",,XX,%02d%06.3fN,00700.000E,500m,%d,90,800m\n", i,
                      46 + static_cast<int>(minutes / 60.0), std::fmod(minutes, 60.0),
                      i >= airfieldsFrom ? 5 : 1);
        text += line;
    }
    return text;
}

TEST_F(CupImport, KeepsTheNearestToTheCentreAndAirfieldsFirst) {
    // 1100 points in a line northwards; the last 150 are airfields.
    Write("many.cup", GeneratedCup(1100, 950));
    ImportOptions options;
    options.input = PathOf("many.cup");
    options.directory = directory;
    // With the centre on P0 the distance grows with the number, so the points over the table's
    // 1000 are P1000 to P1099.
    options.centre = GeoPoint{46.0, 7.0}; // at the first point
    const ToolReport report = ImportCup(options);
    ASSERT_TRUE(report.ok) << report.error;
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 1000);
    // The 100 nearest are dropped: P1000 to P1099. The kept airfields,
    // P950 to P999, come first, nearest first, with their runways.
    EXPECT_EQ(IndexOf(L"P999"), 49);
    EXPECT_EQ(IndexOf(L"P950"), 0);
    EXPECT_EQ(IndexOf(L"P1000"), -1);
    // The 50 airfields P950 to P999 take places 0 to 49; the other points follow, again nearest
    // first.
    EXPECT_EQ(IndexOf(L"P0"), 50);
    EXPECT_NE(WaypointTable.runwayLat1[0], 0.0f);
    bool counted = false;
    for (const std::string& line : report.summaries) {
        // rfind with position 0 can match only at the start of the line, which makes it a test for
        // a prefix.
        counted = counted || line.rfind("100 waypoints left out farthest from the flight", 0) == 0;
    }
    EXPECT_TRUE(counted);

    // A radius keeps only what lies within it: 0.5 degree is 30 NM.
    options.radiusNm = 10.0;
    // The directory still holds the 1000 points of the first import; the count of 17 below also
    // shows that a new import replaces them instead of adding to them.
    ASSERT_TRUE(ImportCup(options).ok);
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 17); // 0 to 0.16 degree: within 10 NM
}

} // namespace
