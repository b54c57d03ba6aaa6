// What one file may make the readers hold: files larger than any published
// one stop the reading with one line, names are kept short, and problems are
// kept twenty of a kind over the whole file, the rest counted.
#include "csv_table.h"
#include "cup_reader.h"
#include "openair_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string CupLines(std::size_t count) {
    std::string text = "name,code,country,lat,lon,elev,style\n";
    for (std::size_t i = 0; i < count; ++i) {
        text += "\"P" + std::to_string(i) + "\",P,CH,4629.100N,00715.000E,1008.0m,1\n";
    }
    return text;
}

TEST(CupBounds, AFileOfMoreWaypointsThanAnImportTakesStops) {
    for (const std::size_t count : {MaxCupWaypoints, MaxCupWaypoints + 1}) {
        const std::string text = CupLines(count);
        InputLines lines;
        lines.AttachText(text, InputContent::Text);
        const CupFile cup = ReadCup(lines);
        if (count == MaxCupWaypoints) {
            EXPECT_FALSE(lines.Failed()) << lines.Error();
            EXPECT_EQ(cup.waypoints.size(), MaxCupWaypoints);
        } else {
            EXPECT_TRUE(lines.Failed());
            EXPECT_EQ(lines.Error(), "more than 100000 waypoints, more than one import takes; "
                                     "cut it to the region you fly");
        }
    }
}

TEST(CupBounds, ANameIsCutAtTheStartOfACharacter) {
    std::string name;
    for (int i = 0; i < 100; ++i) {
        name += "\xC3\xA9"; // é, two bytes
    }
    const CupFile cup = ReadCup("\"" + name + "\",X" + name + ",CH,4629.100N,00715.000E,1m,1\n");
    ASSERT_EQ(cup.waypoints.size(), 1u);
    EXPECT_EQ(cup.waypoints[0].name, name.substr(0, MaxCupNameBytes));
    // 'X' and 59 of them: the 60th would be cut in two.
    EXPECT_EQ(cup.waypoints[0].code, "X" + name.substr(0, MaxCupNameBytes - 2));
}

TEST(OpenAirBounds, AFileOfMoreThanAnImportTakesStops) {
    std::string airspaces;
    for (std::size_t i = 0; i <= MaxOpenAirAirspaces; ++i) {
        airspaces += "AC D\n";
    }
    // Circles of 180 points or more each, past the points one file may hold.
    std::string circles;
    for (std::size_t i = 0; i <= MaxOpenAirPoints / 180; ++i) {
        circles += "AC D\nV X=46:00:00 N 007:00:00 E\nDC 20\n";
    }
    const struct {
        const std::string& text;
        const char* error;
    } rows[] = {
        {airspaces, "more than 30000 airspaces, more than one import takes; "
                    "import the country you fly"},
        {circles, "more than 1000000 boundary points, more than one import takes; "
                  "import the country you fly"},
    };
    for (const auto& row : rows) {
        InputLines lines;
        lines.AttachText(row.text, InputContent::Text);
        EXPECT_TRUE(ReadOpenAir(lines).empty());
        EXPECT_TRUE(lines.Failed());
        EXPECT_EQ(lines.Error(), row.error);
    }
    // One airspace fewer is read whole.
    InputLines lines;
    const std::string fewer = airspaces.substr(5);
    lines.AttachText(fewer, InputContent::Text);
    EXPECT_EQ(ReadOpenAir(lines).size(), MaxOpenAirAirspaces);
    EXPECT_FALSE(lines.Failed());
}

TEST(OpenAirBounds, TwentyProblemsOfAKindOverTheWholeFileThenTheirCount) {
    // 15 points not understood in the first airspace, 10 in the second, an
    // arc without a centre among them; the second's name far too long.
    std::string text = "AC D\nAN First\n";
    for (int i = 0; i < 15; ++i) {
        text += "DP nowhere " + std::to_string(i) + "\n";
    }
    text += "AC D\nAN " + std::string(500, 'n') + "\nDC 1\n";
    for (int i = 0; i < 10; ++i) {
        text += "DP nowhere " + std::to_string(i) + "\n";
        if (i == 5) {
            text += "DB 1,2\n";
        }
    }
    const std::vector<Airspace> airspaces = ReadOpenAir(text);
    ASSERT_EQ(airspaces.size(), 2u);
    EXPECT_EQ(airspaces[0].problems.size(), 15u);
    const std::vector<std::string>& second = airspaces[1].problems;
    ASSERT_EQ(second.size(), 5u + 1u + 2u);
    EXPECT_EQ(second[0], "line 20: DC without a centre (V X=)");
    EXPECT_EQ(second[1].rfind("line 21: point \"nowhere 0\"", 0), 0u) << second[1];
    EXPECT_EQ(second[5].rfind("line 25: point \"nowhere 4\"", 0), 0u) << second[5];
    EXPECT_EQ(second[6], "... and 5 more like this");
    EXPECT_EQ(second[7], "line 27: DB without a centre (V X=)");
    EXPECT_EQ(airspaces[1].name, std::string(MaxOpenAirNameBytes, 'n'));
}

TEST(CsvBounds, AFieldIsCutAtACharactersStartAndRowsKeepTheirLineNumbers) {
    std::string ident;
    for (int i = 0; i < 40; ++i) {
        ident += "\xC3\xA9"; // é, two bytes
    }
    // A header, a line too long to keep, then a row with a long field: its
    // number counts the skipped line.
    const std::string text = "\"ident\",\"type\"\n" + std::string(MaxInputLine + 1, 'x') + "\n\"X" +
                             ident + "\",\"small_airport\"\n";
    InputLines lines;
    lines.AttachText(text, InputContent::Text);
    std::vector<CsvRecord> records;
    std::string error;
    ASSERT_TRUE(ReadCsvTable(
        lines, {"type", "ident"},
        [&](const CsvRecord& record) {
            records.push_back(record);
            return true;
        },
        &error))
        << error;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].line, 3);
    EXPECT_EQ(records[0].fields[0], "small_airport");
    // 'X' and 31 of them: the 32nd would be cut in two.
    EXPECT_EQ(records[0].fields[1], "X" + ident.substr(0, MaxCsvFieldBytes - 2));
    EXPECT_EQ(lines.Problems().size(), 1u);
}

} // namespace
