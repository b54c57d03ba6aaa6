// Airfields of a CUP file take their runway ends from OurAirports'
// runways.csv: by code near the CUP position, else by position and heading;
// the longest open runway with both thresholds surveyed.
#include "data_tool_fixture.h"

#include "csv_table.h"
#include "navdb/waypoint_file.h"
#include "runway_match.h"
#include "waypoint_import.h"

#include <cwchar>

namespace {

std::string AllChanges(const ToolReport& report) {
    return Joined(report.summaries) + Joined(report.changes);
}

TEST(CsvTable, HeaderNamesTheColumnsQuotesAndEmptyFields) {
    const std::vector<std::string> lines = {
        "\xEF\xBB\xBF\"id\",\"name\",\"ident\",\"elevation_ft\"\r",
        "1,\"Bern \"\"Belp\"\", Airport\",\"LSZB\",1674",
        "",
        "2,,\"LSGK\"",
    };
    std::vector<CsvRecord> records;
    std::string error;
    ASSERT_TRUE(ReadCsvTable(
        lines, {"ident", "elevation_ft", "name"},
        [&](const CsvRecord& record) { records.push_back(record); }, &error))
        << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].line, 2);
    EXPECT_EQ(records[0].fields,
              (std::vector<std::string>{"LSZB", "1674", "Bern \"Belp\", Airport"}));
    // Missing trailing fields read as empty.
    EXPECT_EQ(records[1].line, 4);
    EXPECT_EQ(records[1].fields, (std::vector<std::string>{"LSGK", "", ""}));

    EXPECT_FALSE(ReadCsvTable(
        lines, {"ident", "le_latitude_deg"}, [](const CsvRecord&) {}, &error));
    EXPECT_EQ(error, "no column le_latitude_deg in the header");
}

class SurveyedRunways : public DataToolDirectory {
  protected:
    ToolReport Import(const std::string& cup, const std::string& runways) {
        ImportOptions options;
        options.input = cup;
        options.directory = directory;
        options.runways = runways;
        return ImportCup(options);
    }
};

TEST_F(SurveyedRunways, CodeThenPositionAndHeadingThenLaidThroughTheLoader) {
    const ToolReport report = Import(FixturePath("surveyed.cup"), FixturePath("runways.csv"));
    ASSERT_TRUE(report.ok) << report.error;
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    const struct {
        const wchar_t* name;
        float lat1, lon1, lat2, lon2;
    } rows[] = {
        // By code: the longest open runway (4810 ft), not the grass strip
        // nor the closed 9000 ft one.
        {L"LSGK", 46.48533f, 7.23925f, 46.48779f, 7.25807f},
        // The code's airport lies 178 km away: by position instead, the
        // nearest runway (36/18) ruled out by its heading against the 90 of
        // the CUP file.
        {L"LSXX", 46.0f, 8.006f, 46.0f, 8.014f},
    };
    for (const auto& row : rows) {
        const int i = IndexOf(row.name);
        ASSERT_GE(i, 0) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.runwayLat1[i], row.lat1) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.runwayLon1[i], row.lon1) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.runwayLat2[i], row.lat2) << Utf8Of(row.name);
        EXPECT_EQ(WaypointTable.runwayLon2[i], row.lon2) << Utf8Of(row.name);
    }
    // No surveyed runway near: laid from the CUP direction and length.
    const int laid = IndexOf(L"Laid_Field");
    ASSERT_GE(laid, 0);
    const GeoPoint middle{WaypointTable.latitude[laid], WaypointTable.longitude[laid]};
    EXPECT_NEAR(
        DistanceMetres(middle, {WaypointTable.runwayLat1[laid], WaypointTable.runwayLon1[laid]}),
        400.0, 2.5);
    EXPECT_EQ(WaypointTable.runwayLat1[IndexOf(L"Bare_Field")], 0.0f);
    const std::string all = AllChanges(report);
    EXPECT_NE(all.find("4 airfields: 2 with surveyed runway ends, 1 with laid ends, 1 without "
                       "runway"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("runways.csv: 8 runways read, 6 open with both thresholds surveyed"),
              std::string::npos)
        << all;
}

TEST_F(SurveyedRunways, WithoutAHeadingTheNearestRunwayCounts) {
    RunwayTable table;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(FixturePath("runways.csv"), &text));
    std::string error;
    ASSERT_TRUE(ReadRunwayTable(text, &table, &error)) << error;
    const RunwayMatch none = MatchRunway(table, "", GeoPoint{46.0, 8.0}, std::nullopt);
    ASSERT_EQ(none.kind, RunwayMatchKind::Position);
    EXPECT_EQ(none.runway->airport, "CH-0001");
    // A code match needs no heading; a far code with nothing near is no match.
    EXPECT_EQ(MatchRunway(table, "LSGK", GeoPoint{46.4853, 7.2393}, 170.0).kind,
              RunwayMatchKind::Code);
    EXPECT_EQ(MatchRunway(table, "LSXX", GeoPoint{45.0, 8.0}, std::nullopt).kind,
              RunwayMatchKind::None);
    // Beyond 2 km of every runway middle.
    EXPECT_EQ(MatchRunway(table, "", GeoPoint{46.03, 8.01}, std::nullopt).kind,
              RunwayMatchKind::None);
}

TEST_F(SurveyedRunways, AMissingColumnOrFileFailsBeforeAnythingIsWritten) {
    Write("bad.csv", "\"airport_ident\",\"length_ft\"\n\"LSGK\",4810\n");
    ToolReport report = Import(FixturePath("surveyed.cup"), PathOf("bad.csv"));
    EXPECT_FALSE(report.ok);
    EXPECT_NE(report.error.find("no column closed, le_ident, le_latitude_deg"), std::string::npos)
        << report.error;
    report = Import(FixturePath("surveyed.cup"), PathOf("absent.csv"));
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(Read("waypoints.txt"), "");
}

TEST_F(SurveyedRunways, NamesMadeUniqueStayWithin19Characters) {
    // 19 and 25 characters alike in their first 19, and a tenth copy whose
    // number takes three characters.
    std::string cup = "name,code,country,lat,lon,elev,style\n";
    for (int i = 0; i < 10; ++i) {
        cup += std::string("\"") +
               (i % 2 == 0 ? "ABCDEFGHIJKLMNOPQRS" : "ABCDEFGHIJKLMNOPQRSTUVWXY") +
               "\",,CH,4630.000N,00720.000E,,1\n";
    }
    Write("long.cup", cup);
    const ToolReport report = Import(PathOf("long.cup"), "");
    ASSERT_TRUE(report.ok) << report.error;
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 10);
    EXPECT_GE(IndexOf(L"ABCDEFGHIJKLMNOPQRS"), 0);
    EXPECT_GE(IndexOf(L"ABCDEFGHIJKLMNOPQ_2"), 0);
    EXPECT_GE(IndexOf(L"ABCDEFGHIJKLMNOP_10"), 0);
}

// The thresholds of a few well-known runways from the real runways.csv.
TEST_F(SurveyedRunways, RealRunwaysCsvGivesTheKnownThresholds) {
    const std::string real = std::string(TARNWHEEL_SHARED_DIR) + "/ourairports/runways.csv";
    if (!std::filesystem::exists(real)) {
        GTEST_SKIP() << real << " is absent";
    }
    // CUP positions a little off the runways, as national files have them.
    Write("real.cup", "name,code,country,lat,lon,elev,style,rwdir,rwlen\n"
                      "\"Saanen\",LSGK,CH,4629.100N,00715.000E,1008m,5,80,1400m\n"
                      "\"Palo Alto\",KPAO,US,3727.700N,12206.900W,2m,5,130,740m\n"
                      "\"San Francisco\",KSFO,US,3737.000N,12222.500W,4m,5,280,3600m\n"
                      "\"Frankfurt\",,DE,5002.200N,00833.600E,111m,5,70,4000m\n");
    const ToolReport report = Import(PathOf("real.cup"), real);
    ASSERT_TRUE(report.ok) << report.error;
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    const struct {
        const wchar_t* name;
        double lat1, lon1, lat2, lon2;
    } rows[] = {
        {L"LSGK", 46.485331, 7.239255, 46.487793, 7.258069},             // 08/26
        {L"KPAO", 37.46379852, -122.1179962, 37.45849991, -122.1119995}, // 13/31
        {L"KSFO", 37.628742, -122.39341, 37.613538, -122.35716},         // 10L/28R, the longest
        // By position: of the 13,123 ft runways the one along 070.
        {L"Frankfurt", 50.03260040283203, 8.534629821777344, 50.045101165771484, 8.586979866027832},
    };
    for (const auto& row : rows) {
        const int i = IndexOf(row.name);
        ASSERT_GE(i, 0) << Utf8Of(row.name);
        EXPECT_NEAR(WaypointTable.runwayLat1[i], row.lat1, 1e-5) << Utf8Of(row.name);
        EXPECT_NEAR(WaypointTable.runwayLon1[i], row.lon1, 1e-5) << Utf8Of(row.name);
        EXPECT_NEAR(WaypointTable.runwayLat2[i], row.lat2, 1e-5) << Utf8Of(row.name);
        EXPECT_NEAR(WaypointTable.runwayLon2[i], row.lon2, 1e-5) << Utf8Of(row.name);
    }
}

} // namespace
