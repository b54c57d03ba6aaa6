// OpenAir imports that keep the pilot's own zones: a re-import replaces
// only what its file wrote last time; hand additions, edits and deletions
// stay; several files add up in zones.txt, each replaceable on its own.
#include "data_tool_fixture.h"

#include "navdb/zone_file.h"
#include "zone_import.h"
#include "zone_sources.h"

#include <cwchar>
#include <filesystem>

namespace {

// A square of 3 minutes a side with its south-west corner whole minutes
// north and east of 46 N 7 E.
std::string Square(const std::string& name, int north, int east,
                   const std::string& ceiling = "3000ft") {
    // Minutes become degrees here, so Square("North", 10, 0) starts at 46.1667 N 7.0 E and is 0.05
    // degree a side. Squares whose offsets differ by 3 minutes share an edge without covering each
    // other.
    return SquareZone(name, 46.0 + north / 60.0, 7.0 + east / 60.0, 3.0 / 60.0, "GND", ceiling,
                      "R");
}

// Writes OpenAir files and zones.txt into a test directory, imports them, and compares three
// results: the report, the text of zones.txt and the zone table loaded from it. Successive imports
// within a test work on the same zones.txt, so what an earlier import or a simulated hand edit
// left there is the input of the next one. Import refreshes the table, so zone checks must come
// after it.
class ZoneSources : public DataToolDirectory {
  protected:
    ToolReport Import(const std::vector<std::string>& files) {
        ImportOptions options;
        for (const std::string& file : files) {
            options.inputs.push_back(PathOf(file));
        }
        options.directory = directory;
        options.centre = GeoPoint{46.0, 7.0};
        const ToolReport report = ImportOpenAir(options);
        // Emptying the table before loading makes ZoneTable.count stand for what zones.txt holds
        // now, not for zones left from an earlier import.
        ResetZoneTable();
        LoadZones();
        return report;
    }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(ZoneSources, ReimportKeepsAHandEditAnAdditionAndADeletion) {
    Write("national.txt", Square("North", 10, 0) + Square("South", 0, 0) + Square("East", 0, 10));
    ASSERT_TRUE(Import({"national.txt"}).ok);
    std::string file = Read("zones.txt");
    // The replacement has three corners and another ceiling, so it cannot be mistaken for the
    // square the importer wrote. East's line is replaced by nothing, which is how a deletion by
    // hand looks to the next import.
    file = Changed(file, "North ", "North R - - R 0 4500 46.16 7.00 46.22 7.00 46.22 7.05");
    file = Changed(file, "East ", "");
    file += "# my own\nMINE own - - R 0 2000 46.30 7.30 46.31 7.30 46.31 7.31\n";
    Write("zones.txt", file);
    // The file changes: South rises, and a zone is added.
    Write("national.txt", Square("North", 10, 0) + Square("South", 0, 0, "5000ft") +
                              Square("East", 0, 10) + Square("West", 20, 0));

    // The second round starts from the zones.txt that the first one wrote. It shows that the edit
    // and the deletion are still recognised after a re-import, and that neither lines nor headers
    // pile up.
    for (int round = 0; round < 2; ++round) {
        const ToolReport report = Import({"national.txt"});
        ASSERT_TRUE(report.ok) << report.error;
        const std::string listed = Listed(report);
        EXPECT_NE(listed.find("kept your edit of North"), std::string::npos) << listed;
        EXPECT_NE(listed.find("left out East, which you deleted"), std::string::npos) << listed;
        const std::string now = Read("zones.txt");
        EXPECT_NE(now.find("\nNorth R - - R 0 4500 46.16 7.00 46.22 7.00 46.22 7.05\n"),
                  std::string::npos)
            << now;
        EXPECT_NE(now.find("\n# my own\nMINE own - - R 0 2000 "), std::string::npos) << now;
        EXPECT_EQ(Count(now, "\nNorth "), 1) << now;
        // One header accounts for two of these prefixes, so a header written again in either round
        // would raise the count.
        EXPECT_EQ(Count(now, "# tarnwheel-data: "), 2) << now; // the header, once
        EXPECT_EQ(Zone(L"East"), nullptr);
        ASSERT_NE(Zone(L"South"), nullptr);
        EXPECT_EQ(Zone(L"South")->ceiling, 5000);
        EXPECT_NE(Zone(L"West"), nullptr);
        // The four are the edited North, the raised South, the new West and the pilot's own MINE;
        // East stays out.
        EXPECT_EQ(ZoneTable.count, 4) << now;
    }
}

TEST_F(ZoneSources, TwoFilesAddUpAndEachIsReplaceableOnItsOwn) {
    Write("national.txt", Square("Shared", 0, 0) + Square("National", 10, 0));
    Write("notam.txt", Square("Shared", 0, 0) + Square("Notam", 20, 0));
    ASSERT_TRUE(Import({"national.txt"}).ok);
    const ToolReport notam = Import({"notam.txt"});
    ASSERT_TRUE(notam.ok) << notam.error;
    // Shared has the same name and shape in both files, so the four squares end up as three zones.
    EXPECT_NE(Listed(notam).find("1 zone left out as duplicates"), std::string::npos)
        << Listed(notam);
    EXPECT_EQ(ZoneTable.count, 3);
    const std::string both = Read("zones.txt");

    // Importing an unchanged file again must give back the same text, including the order of the
    // zones and the part that came from notam.txt.
    ASSERT_TRUE(Import({"national.txt"}).ok);
    EXPECT_EQ(Read("zones.txt"), both);
    // The notam changes; only its own zone follows.
    Write("notam.txt", Square("Shared", 0, 0) + Square("Notam", 20, 0, "8000ft"));
    ASSERT_TRUE(Import({"notam.txt"}).ok);
    ASSERT_NE(Zone(L"Notam"), nullptr);
    EXPECT_EQ(Zone(L"Notam")->ceiling, 8000);
    EXPECT_NE(Zone(L"National"), nullptr);
    // The count stays at three: the new Notam replaces the old one, and Shared is still there
    // once.
    EXPECT_EQ(ZoneTable.count, 3);
}

TEST_F(ZoneSources, PastTheCapacityTheFarthestImportedGoFirstAndThePilotsNever) {
    std::string mine;
    for (int i = 0; i < 5; ++i) {
        // These lie at 10 N 100 E, farther from the centre than any imported square. Sorting by
        // distance alone would drop them first, so they show that the pilot's zones are exempt.
        mine += "FAR" + std::to_string(i) + " own - - R 0 2000 10.0 100.0 10.1 100.0 10.1 100.1\n";
    }
    Write("zones.txt", mine);
    std::string near;
    std::string far;
    for (int i = 0; i < 120; ++i) {
        near += Square("N" + std::to_string(i), 3 * (i % 12), 3 * (i / 12)); // 36 by 30 minutes
        far += Square("F" + std::to_string(i), 120 + 3 * i, 0);              // northwards from 48 N
    }
    Write("near.txt", near);
    Write("far.txt", far);
    // The far file goes first and fits: 5 + 120 = 125 zones. The near file then has to push out
    // zones that are already in zones.txt.
    ASSERT_TRUE(Import({"far.txt"}).ok);
    const ToolReport report = Import({"near.txt"});
    ASSERT_TRUE(report.ok) << report.error;
    // 5 own zones, 120 far and 120 near make 245, which is 45 more than the 200 that fit.
    EXPECT_NE(Listed(report).find("45 zones left out beyond the 200 nearest"), std::string::npos)
        << Listed(report);
    EXPECT_EQ(ZoneTable.count, 200);
    EXPECT_NE(Zone(L"FAR4"), nullptr);
    EXPECT_NE(Zone(L"N119"), nullptr);
    // Of the 120 far squares 45 go, which leaves 75, F0 to F74. F74 starts 342 minutes north of
    // the centre and F75 345, so the cut falls between two neighbours.
    EXPECT_NE(Zone(L"F74"), nullptr);
    EXPECT_EQ(Zone(L"F75"), nullptr); // the farthest went, though far.txt wrote them first
}

TEST_F(ZoneSources, AZoneYouDeletedOnTheRouteStaysOutAndIsNamed) {
    Write("waypoints.txt", "START 46.0 7.0 A 1000\nGOAL 46.0 8.0 A 1200\n");
    Write("B1.txt", "START\nGOAL\n");
    // The route runs from 7 E to 8 E near 46 N, and On Route starts on that parallel at 7.33 E,
    // hence the 0 NM expected below. Aside lies two degrees farther north.
    Write("national.txt", Square("On Route", 0, 20) + Square("Aside", 120, 20));
    ASSERT_TRUE(Import({"national.txt"}).ok);
    // The blank in the name is an underscore in zones.txt, where blanks separate the fields. The
    // report uses both spellings: the OpenAir name for the source line, the zones.txt name for the
    // deletion.
    Write("zones.txt", Changed(Read("zones.txt"), "On_Route ", ""));
    const ToolReport report = Import({"national.txt"});
    // A zone missing on the route is reported but does not make the import fail, because the pilot
    // took it out.
    EXPECT_TRUE(report.ok) << report.error;
    EXPECT_EQ(ZoneTable.count, 1);
    const std::string listed = Listed(report);
    EXPECT_NE(listed.find("national.txt line 1 \"On Route\", 0 NM from the route: your edit or "
                          "deletion of it stands"),
              std::string::npos)
        << listed;
    EXPECT_NE(listed.find("left out On_Route, which you deleted"), std::string::npos) << listed;
}

// The aircraft is nearest to 46.1 7.1, the third of the four corners, so the order becomes 3, 4,
// 1, 2. The outline stays the same because the corners keep their cyclic order, and the fields
// before them are untouched.
TEST(ZoneLines, AStandingLineTurnsToStartNearestTheFlight) {
    const std::string line = "Box R - - R 0 3000 46.0 7.0 46.1 7.0 46.1 7.1 46.0 7.1";
    const GeoPoint aircraft{46.12, 7.12};
    const std::string turned =
        ZoneLineFromNearest(line, [&](GeoPoint point) { return DistanceMetres(aircraft, point); });
    EXPECT_EQ(turned, "Box R - - R 0 3000 46.1 7.1 46.0 7.1 46.0 7.0 46.1 7.0");
    // A latitude without its longitude makes no complete corner, so there is nothing to turn and
    // the line comes back as it was.
    EXPECT_EQ(ZoneLineFromNearest("Box R - - R 0 3000 46.0", [](GeoPoint) { return 0.0; }),
              "Box R - - R 0 3000 46.0");
}

} // namespace
