// A new program directory loads as the program will read it: the port of the
// receiver at COM6, no waypoints, no zones; and the examples its comments give
// are lines the loaders accept as written.
#include "gps/serial_link.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "navdb_fixture.h"
#include "platform/directory_layout.h"

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Lays out program directories below the backend's temporary one and checks the result by running
// the real loaders on it. The loaders read only from the directory set up by NavdbFixture, so text
// laid out elsewhere, or cut from comments by ExamplesOf, is first written there.
// LayOutProgramDirectory reports the files it created as a list of names separated by spaces.
class DirectoryLayout : public NavdbFixture {
  protected:
    // The example lines of a file's comments ("#" and the indent taken off).
    static std::string ExamplesOf(const char* text, const char* prefix) {
        std::istringstream lines(text);
        std::string line;
        std::string examples;
        while (std::getline(lines, line)) {
            const std::size_t at = line.find_first_not_of("# ");
            // A line of only "#" and spaces gives npos, which must be ruled out first, as compare
            // throws on a start beyond the end. A line "#   PASS 1 2 R" yields "PASS 1 2 R".
            if (at != std::string::npos && line.compare(at, std::strlen(prefix), prefix) == 0) {
                examples += line.substr(at) + "\n";
            }
        }
        return examples;
    }
};

TEST_F(DirectoryLayout, NewDirectoryLoadsAsEmptyDataAndThePortOfTheReceiver) {
    const std::string directory = backend.ProgramDir() + "flight/new";
    std::string written;
    std::string error;
    ASSERT_TRUE(LayOutProgramDirectory(directory, &written, &error)) << error;
    EXPECT_EQ(written, "port.txt waypoints.txt zones.txt");
    // Copied up from flight/new to where the loaders look.
    for (const char* name : {"port.txt", "waypoints.txt", "zones.txt"}) {
        Write(name, backend.ReadProgramFile("flight/new/" + std::string(name)));
    }

    ASSERT_TRUE(ReadPortFile(nullptr));
    EXPECT_EQ(SerialLink.portIndex, 6);
    EXPECT_EQ(SerialLink.settings.BaudRate, 4800u);
    EXPECT_EQ(SerialLink.settings.Parity, 0);
    EXPECT_EQ(SerialLink.settings.ByteSize, 8);
    EXPECT_EQ(SerialLink.settings.StopBits, 0);
    EXPECT_TRUE(backend.Boxes().empty()) << "port 6 passes without a box";
    EXPECT_TRUE(LoadWaypoints());
    EXPECT_EQ(WaypointTable.count, 0);
    LoadZones();
    EXPECT_EQ(ZoneTable.count, 0);
}

TEST_F(DirectoryLayout, ExamplesInTheCommentsLoadAsWritten) {
    // The order of the three pieces fixes the indexes below: FIELD1 is 0, MAST1 is 1 and PASS is
    // 2. The count of 3 also means that each prefix finds exactly one line that loads.
    Write("waypoints.txt", ExamplesOf(NewWaypointsFileText, "FIELD1") +
                               ExamplesOf(NewWaypointsFileText, "MAST1") +
                               ExamplesOf(NewWaypointsFileText, "PASS "));
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_EQ(WaypointTable.count, 3);
    EXPECT_EQ(WaypointTable.kind[0], WaypointKindAirfield);
    EXPECT_EQ(WaypointTable.elevation[0], 420.0f);
    EXPECT_EQ(WaypointTable.runwayLon2[0], 7.26f);
    EXPECT_EQ(WaypointTable.kind[1], WaypointKindObstacle);
    EXPECT_EQ(WaypointTable.elevation[1], 2900.0f);
    EXPECT_EQ(std::wstring(WaypointTable.name[2]), L"PASS");

    Write("zones.txt", ExamplesOf(NewZonesFileText, "ZONE1"));
    LoadZones();
    ASSERT_EQ(ZoneTable.count, 1);
    EXPECT_EQ(ZoneTable.zone[0].ceiling, 4500);
    EXPECT_EQ(ZoneTable.zone[0].vertexCount, 4);
}

TEST_F(DirectoryLayout, FilesPresentAreNeverReplaced) {
    const std::string directory = backend.ProgramDir();
    Write("waypoints.txt", "MINE 1.5 2.5 R\n");
    std::string written;
    std::string error;
    ASSERT_TRUE(LayOutProgramDirectory(directory, &written, &error)) << error;
    EXPECT_EQ(written, "port.txt zones.txt");
    EXPECT_EQ(backend.ReadProgramFile("waypoints.txt"), "MINE 1.5 2.5 R\n");

    // The second call finds nothing to create, which is still a success; written holds the first
    // call's list until then, so it must be emptied.
    ASSERT_TRUE(LayOutProgramDirectory(directory, &written, &error)) << error;
    EXPECT_EQ(written, "");
}

TEST_F(DirectoryLayout, AFileInPlaceOfTheDirectoryIsAnError) {
    Write("taken", "x");
    std::string written;
    std::string error;
    EXPECT_FALSE(LayOutProgramDirectory(backend.ProgramDir() + "taken", &written, &error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    // A path below a plain file cannot be created either.
    EXPECT_FALSE(LayOutProgramDirectory(backend.ProgramDir() + "taken/sub", &written, &error));
}

} // namespace
