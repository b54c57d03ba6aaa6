// Imports that keep the pilot's own points: a re-import replaces only what
// its source wrote last time; hand additions, edits and deletions stay;
// several sources add up, each replaceable on its own.
#include "data_tool_fixture.h"

#include "navdb/waypoint_file.h"
#include "source_state.h"
#include "waypoint_import.h"

#include <cwchar>
#include <filesystem>

namespace {

// Runs CUP imports into one temporary data directory and checks the text of waypoints.txt, the
// report and the table the program's own loader builds. Successive imports in a test share that
// directory, so each one meets the data file and the import state left by the one before.
// WaypointTable is global and must be reset before each load.
class SourceImports : public DataToolDirectory {
  protected:
    // Reloads whether or not the import succeeded, so the table shows what is on disk now. A test
    // must check ok itself.
    ToolReport Import(const std::string& cup) {
        ImportOptions options;
        options.input = cup;
        options.directory = directory;
        const ToolReport report = ImportCup(options);
        ResetWaypointTable();
        LoadWaypoints();
        return report;
    }
};

TEST_F(SourceImports, ReimportKeepsAHandEditAnAdditionAndADeletion) {
    // Works on a copy because the test rewrites the source below; the name alps.cup stays the same
    // across the imports.
    std::filesystem::copy_file(FixturePath("alps.cup"), PathOf("alps.cup"));
    ASSERT_TRUE(Import(PathOf("alps.cup")).ok);
    std::string file = Read("waypoints.txt");
    file = Changed(file, "LSTZ ", "LSTZ 46.55250 7.38083 A 3100");   // an edit
    file = Changed(file, "TOWER ", "");                              // a deletion
    file += "# the club's field\nMYFIELD 46.70000 7.60000 A 2000\n"; // an addition
    Write("waypoints.txt", file);
    // The source changes: PP1 moves.
    Write("alps.cup", Changed(Read("alps.cup"), "\"Plain Point\"",
                              "\"Plain Point\",PP1,CH,4631.000S,00720.000W,,1,,,\"\",\"\""));

    // The second round starts from the file and state that the first re-import wrote. It would
    // fail if a kept edit or deletion were remembered for one import only.
    for (int round = 0; round < 2; ++round) {
        const ToolReport report = Import(PathOf("alps.cup"));
        ASSERT_TRUE(report.ok) << report.error;
        const std::string listed = Listed(report);
        EXPECT_NE(listed.find("kept your edit of LSTZ"), std::string::npos) << listed;
        EXPECT_NE(listed.find("left out TOWER, which you deleted"), std::string::npos) << listed;
        EXPECT_NE(listed.find("2 waypoints left out that you edited or deleted"), std::string::npos)
            << listed;
        const std::string now = Read("waypoints.txt");
        EXPECT_NE(now.find("\nLSTZ 46.55250 7.38083 A 3100\n"), std::string::npos) << now;
        EXPECT_NE(now.find("\n# the club's field\nMYFIELD 46.70000 7.60000 A 2000\n"),
                  std::string::npos)
            << now;
        EXPECT_EQ(IndexOf(L"TOWER"), -1) << round;
        // The source's own lines follow the source.
        ASSERT_GE(IndexOf(L"PP1"), 0);
        // 4631.000S is 46 degrees 31 minutes: 46 + 31/60 = 46.51667, negative for south.
        EXPECT_EQ(WaypointTable.latitude[IndexOf(L"PP1")], -46.51667f);
        // One of each: nothing written twice.
        EXPECT_EQ(WaypointTable.count, 11) << now;
    }
}

TEST_F(SourceImports, TwoSourcesAddUpAndASharedNameIsMadeUnique) {
    ASSERT_TRUE(Import(FixturePath("alps.cup")).ok);
    const ToolReport club = Import(FixturePath("club.cup"));
    ASSERT_TRUE(club.ok) << club.error;
    const std::string listed = Listed(club);
    // alps.cup holds LSGK and LSGK_2 already.
    EXPECT_NE(listed.find("line 2: \"LSGK\" named LSGK_3 (LSGK is from alps.cup)"),
              std::string::npos)
        << listed;
    // Eleven from alps.cup and two from club.cup, LSGK_3 and CLUB1.
    EXPECT_EQ(WaypointTable.count, 13);
    const std::string both = Read("waypoints.txt");

    // Each source replaceable on its own: again, in either order, the same
    // file.
    ASSERT_TRUE(Import(FixturePath("alps.cup")).ok);
    // Compares the whole text, so a re-import may neither reorder the two sources' lines nor
    // renumber LSGK_3.
    EXPECT_EQ(Read("waypoints.txt"), both);
    ASSERT_TRUE(Import(FixturePath("club.cup")).ok);
    EXPECT_EQ(Read("waypoints.txt"), both);
    EXPECT_GE(IndexOf(L"CLUB1"), 0);
    EXPECT_EQ(WaypointTable.latitude[IndexOf(L"LSGK_3")], 46.48833f);
}

// A CUP file of count plain points northwards from whole degrees of
// latitude, 0.01 degree apart.
std::string PointsCup(const std::string& prefix, int count, int degrees) {
    std::string text = "name,code,country,lat,lon,elev,style\n";
    for (int i = 0; i < count; ++i) {
        char line[120];
        // A step of 0.01 degree is 0.6 minutes, and every hundredth point carries into the next
        // degree. With degrees 52, i = 599 gives 57 and 99 * 0.6 = 59.4, written 5759.400N, which
        // is 57.99. The zero padding keeps two digits for degrees and for whole minutes.
        std::snprintf(line, sizeof line, "\"%s%d\",,XX,%02d%06.3fN,00700.000E,500m,1\n",
                      prefix.c_str(), i, degrees + i / 100, (i % 100) * 0.6);
        text += line;
    }
    return text;
}

TEST_F(SourceImports, PastTheCapacityTheFarthestImportedGoFirstAndThePilotsNever) {
    std::string mine = "# my own\n";
    // These lie farther from the centre than any imported point, so a choice by distance alone
    // would drop them first.
    for (int i = 0; i < 5; ++i) {
        mine += "FAR" + std::to_string(i) + " 10.00000 100.00000 R\n"; // far from everything
    }
    Write("waypoints.txt", mine);
    Write("far.cup", PointsCup("F", 600, 52));  // 52.00 to 57.99 N
    Write("near.cup", PointsCup("N", 600, 46)); // 46.00 to 51.99 N
    ImportOptions options;
    options.directory = directory;
    // On the meridian of the generated points and at the southern end of them, so their distance
    // grows with their number, and every N point is nearer than any F point.
    options.centre = GeoPoint{46.0, 7.0};
    options.input = PathOf("far.cup");
    ASSERT_TRUE(ImportCup(options).ok);
    options.input = PathOf("near.cup");
    // The first import fits, 5 + 600 = 605. This one makes 1205, so 205 must go, and they come
    // from the other source.
    const ToolReport near = ImportCup(options);
    ASSERT_TRUE(near.ok) << near.error;
    const std::string listed = Listed(near);
    EXPECT_NE(listed.find("205 waypoints left out farthest from the flight (the program holds "
                          "1000)"),
              std::string::npos)
        << listed;
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 1000);
    EXPECT_GE(IndexOf(L"FAR4"), 0);
    EXPECT_GE(IndexOf(L"N599"), 0);
    // The last F point kept: dropping 205 of 600 leaves F0 to F394.
    EXPECT_GE(IndexOf(L"F394"), 0);
    EXPECT_EQ(IndexOf(L"F395"), -1); // 55.95 N: the farthest went, though far.cup wrote first

    // What the capacity took is no deletion of the pilot's: far.cup again
    // holds its entries to the same limit and names no deletion.
    options.input = PathOf("far.cup");
    // The file now lacks F395 to F599 although far.cup still lists them, just as if the pilot had
    // removed those lines.
    const ToolReport again = ImportCup(options);
    ASSERT_TRUE(again.ok) << again.error;
    EXPECT_EQ(Listed(again).find("which you deleted"), std::string::npos) << Listed(again);
    ResetWaypointTable();
    ASSERT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 1000);
    EXPECT_GE(IndexOf(L"F394"), 0);
}

class SourceStateFile : public DataToolDirectory {};

TEST_F(SourceStateFile, RoundTripAndARefusedLine) {
    SourceState state;
    // RecordOf adds the record when the state has none for this pair. The pointer is used only up
    // to the next RecordOf call, which adds another record and could move this one.
    SourceRecord* record = RecordOf(&state, "waypoints.txt", "alps.cup");
    // The id keeps the comma and space of the source's name while the line has the underscore
    // form, so the state file must not split fields at spaces.
    record->wrote.push_back(SourceEntry{"Pass, Jaun", "Pass,_Jaun 46.60833 7.33333 R"});
    record->wrote.push_back(
        SourceEntry{"LSTZ", "LSTZ 46.55250 7.38083 A 3068", "46.55000 7.37000 46.55500 7.39000"});
    record->held.push_back(SourceEntry{"TOWER", "TOWER"});
    // Left without entries on purpose: an empty record must survive the round trip too.
    RecordOf(&state, "zones.txt", "alps-airspace.txt");
    std::string error;
    ASSERT_TRUE(ReplaceFile(directory + "/sources.txt", SourceStateText(state), &error));
    SourceState read;
    ASSERT_TRUE(ReadSourceState(directory, &read, &error)) << error;
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].wrote[0].id, "Pass, Jaun");
    EXPECT_EQ(read.records[0].wrote[0].line, "Pass,_Jaun 46.60833 7.33333 R");
    EXPECT_EQ(read.records[0].wrote[0].runway, "");
    EXPECT_EQ(read.records[0].wrote[1].line, "LSTZ 46.55250 7.38083 A 3068");
    EXPECT_EQ(read.records[0].wrote[1].runway, "46.55000 7.37000 46.55500 7.39000");
    EXPECT_EQ(read.records[0].held[0].id, "TOWER");
    EXPECT_EQ(read.records[1].source, "alps-airspace.txt");

    // The first line is a valid record header; the second has no tab-separated fields, and the
    // error must give its number.
    ASSERT_TRUE(
        ReplaceFile(directory + "/sources.txt", "source\twaypoints.txt\ta.cup\nLSGK\n", &error));
    EXPECT_FALSE(ReadSourceState(directory, &read, &error));
    EXPECT_NE(error.find("sources.txt line 2: not a line of the import state"), std::string::npos)
        << error;
}

} // namespace
