// Every loader on files that are not what it expects: no crash, no hang, no
// access outside a table or buffer (the sanitizer build runs these), and
// what was read stays within the tables' limits.
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "navdb/waypoint_file.h"
#include "navdb/zone_file.h"
#include "navdb_fixture.h"

#include <cctype>
#include <cwchar>
#include <filesystem>
#include <string>

namespace {

// Runs the waypoint, zone and route loaders and the status reader on each entry of BadFiles, then
// checks the global tables they fill. The tables carry over from one loader to the next: a route
// holds indexes into WaypointTable, so waypoints are loaded before a route or a status file that
// names one. NavdbFixture resets this state around each test. The ReadErrors tests at the end
// check exact results instead, for single odd bytes and for files that cannot be opened.
bool Terminated(const wchar_t* text, int capacity) {
    // The search is bounded by the capacity, so a missing terminator gives false instead of a read
    // past the array.
    return std::wmemchr(text, L'\0', static_cast<std::size_t>(capacity)) != nullptr;
}

// The counts are checked with ASSERT because the loops below index with them: a count outside its
// table must end the function first. ASSERT returns from this function only, so a calling test
// still goes on.
void ExpectTablesWithinLimits() {
    ASSERT_GE(WaypointTable.count, 0);
    ASSERT_LE(WaypointTable.count, MaxWaypoints);
    for (int i = 0; i < WaypointTable.count; ++i) {
        EXPECT_TRUE(Terminated(WaypointTable.name[i], NameLength)) << i;
        EXPECT_GE(WaypointTable.kind[i], 0);
        EXPECT_LE(WaypointTable.kind[i], 7);
    }
    ASSERT_GE(ZoneTable.count, 0);
    ASSERT_LE(ZoneTable.count, MaxZones);
    for (int i = 0; i < ZoneTable.count; ++i) {
        const ZoneRecord& zone = ZoneTable.zone[i];
        EXPECT_GE(zone.vertexCount, 0);
        EXPECT_LE(zone.vertexCount, MaxZoneVertices);
        EXPECT_GE(zone.zoneClass, 0);
        EXPECT_LT(zone.zoneClass, ZoneClassCount);
        EXPECT_TRUE(Terminated(zone.name, ZoneNameLength));
        EXPECT_TRUE(Terminated(zone.text2, ZoneText2Length));
        EXPECT_TRUE(Terminated(zone.text3, ZoneTextLength));
        EXPECT_TRUE(Terminated(zone.text4, ZoneTextLength));
    }
    ASSERT_GE(ActiveRoute.count, 0);
    ASSERT_LE(ActiveRoute.count, MaxRoutePoints);
    for (int k = 0; k < ActiveRoute.count; ++k) {
        EXPECT_TRUE(Terminated(ActiveRoute.name[k], NameLength));
    }
    EXPECT_TRUE(Terminated(ActiveRoute.fileName, RouteFileNameCapacity));
    // Only an active route has to be flyable: the next point needs a point before it, so with two
    // points nextPoint can only be 1, and each waypoint index must lie in the loaded table.
    if (ActiveRoute.active) {
        EXPECT_GE(ActiveRoute.count, 2);
        EXPECT_GE(ActiveRoute.nextPoint, 1);
        EXPECT_LE(ActiveRoute.nextPoint, ActiveRoute.count - 1);
        for (int k = 0; k < ActiveRoute.count; ++k) {
            EXPECT_GE(ActiveRoute.waypoint[k], 0);
            EXPECT_LT(ActiveRoute.waypoint[k], WaypointTable.count);
        }
    }
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The bytes of a literal, NUL characters included.
template <std::size_t N> std::string Bytes(const char (&text)[N]) {
    // The explicit length keeps the NUL characters inside the literal, where a plain conversion
    // would end at the first one; N - 1 drops the literal's own terminator.
    return std::string(text, N - 1);
}

std::string EveryByte() {
    std::string bytes;
    for (int round = 0; round < 8; ++round) {
        // An int counter, since an 8-bit one would wrap before reaching 256 and never end the
        // loop. The eight rounds give 2048 bytes with a line feed in each, so the full lines
        // between them hold the 255 other values.
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}

struct BadFile {
    const char* what;
    std::string contents;
};

const BadFile BadFiles[] = {
    {"empty", ""},
    {"every byte value", EveryByte()},
    {"NUL characters", Bytes("PA\0SS 1 2 E\nMAST\0 1 2 O 950\nZ1 C\0 N I D 0 4500\n\0\0\0\0\n") +
                           std::string(500, '\0')},
    {"bytes above 127 as UTF-8",
     "\xC3\x84RLEN 46.5 7.2 A 420 46.4 7.1 46.6 7.3\n\xE2\x82\xAC\xE2\x82\xAC 1 2 E\n"
     "Z\xC3\xBC CTR N I D 0 4500 46.5 7.2\n"},
    {"invalid UTF-8", "PASS 1 2 E\n\xFF\xFE\x80 3 4 E\nMAST 5 6 O\n\xC3"},
    {"100 000 lines", Repeated("PASS 46.5 7.2 A 420 46.4 7.1 46.6 7.3 46.5 7.2\n", 100000)},
    {"a line of a million characters",
     "PASS 1 2 E " + std::string(1000000, '7') + "\nMAST 1 2 O\n"},
    {"a million separators", std::string(1000000, ' ') + "\n" + std::string(1000000, '\t')},
    {"carriage returns only", std::string(100000, '\r')},
    {"line feeds only", std::string(100000, '\n')},
    {"huge numbers", "PASS 1e39 -1e400 A 1e308 nan inf -inf 0x1p9999\n"
                     "Z1 T T T D 99999999999999 -99999999999999 1e39 1e39 nan nan\n"},
};

// NavdbFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadInput : public NavdbFixture, public testing::WithParamInterface<BadFile> {};

// Unusable contents are no failure to the loader: it returns true for each of these files, and
// false is expected only where the file cannot be opened, as in the directory test below.
TEST_P(BadInput, WaypointLoaderCopes) {
    Write("waypoints.txt", GetParam().contents);
    EXPECT_TRUE(LoadWaypoints());
    ExpectTablesWithinLimits();
}

TEST_P(BadInput, ZoneLoaderCopes) {
    Write("zones.txt", GetParam().contents);
    LoadZones();
    ExpectTablesWithinLimits();
}

// The result of LoadRoute is not checked, as a bad route may be refused or partly read; only the
// limits must hold. Two waypoints are loaded first so that a route line has names to match.
TEST_P(BadInput, RouteLoaderCopes) {
    Write("waypoints.txt", "PASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\n");
    ASSERT_TRUE(LoadWaypoints());
    Write("B1.txt", GetParam().contents);
    const std::wstring path = PathOf(L"B1.txt");
    // One more than the size, to copy the terminator too.
    std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
    LoadRoute(backend.Dialog());
    ExpectTablesWithinLimits();
}

TEST_P(BadInput, StatusReaderCopes) {
    // As Start does: a route named by the status file is loaded.
    Write("waypoints.txt", "PASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\n");
    ASSERT_TRUE(LoadWaypoints());
    // Without the prefix the bad contents begin on the first line; with it they begin on the
    // second, where the route's file name is read.
    for (const std::string& prefix : {std::string(), std::string("Route\n")}) {
        Write("status.txt", prefix + GetParam().contents);
        ActiveRoute.active = ReadStatusFile();
        if (ActiveRoute.active) {
            LoadRoute(backend.Dialog());
        }
        ExpectTablesWithinLimits();
    }
}

// GoogleTest takes only letters, digits and underscores in a case name, so the rest is dropped:
// "100 000 lines" becomes "100000lines". The names must still differ after that, which a new entry
// in BadFiles has to respect.
std::string CaseName(const testing::TestParamInfo<BadFile>& file) {
    std::string name;
    for (const char* c = file.param.what; *c != '\0'; ++c) {
        // The cast matters for bytes above 127: isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += *c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, testing::ValuesIn(BadFiles), CaseName);

using ReadErrors = NavdbFixture;

// Text from a Windows editor: a Latin-1 byte (not valid UTF-8) reads as the
// character of the same value and every later line still loads; a UTF-8
// byte-order mark at the start is not part of the first line.
TEST_F(ReadErrors, LatinOneBytesAndAByteOrderMarkKeepEveryLine) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string waypoints;
        std::string zones;
        std::string route;
        std::string status;
        std::wstring firstWaypoint;
        std::wstring lastZoneText3;
    };
    // A hex escape takes in every hex digit that follows it, so the next character in these
    // strings must not be one: in "Z\xFCrich" the escape ends at the r.
    const Case cases[] = {
        {"comment", "# Z\xFCrich area\nPASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\nLAKE 46.5 7.2 R\n",
         "# Gen\xE8ve\nZ1 CTR N I D 0 4500\nZ2 CTR X I D 0 4500\nZ3 TMA N2 I D 0 9500\n",
         "# \xE9t\xE9\nPASS\nMAST\nLAKE\n", "Rout\xE9\n\\B1.txt\nNext wpt\n2\n", L"PASS", L"N2"},
        {"name", "P\xC4SS 46.7 7.4 R\nMAST 46.6 7.3 O 950\nLAKE 46.5 7.2 R\n",
         "Z\xDC CTR N I D 0 4500\nZ2 CTR X I D 0 4500\nZ3 TMA N2 I D 0 9500\n",
         "P\xC4SS\nMAST\nLAKE\n", "Route\n\\B1.txt\nNext \xFC\n2\n", L"P\u00C4SS", L"N2"},
        {"zone text", "PASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\nLAKE 46.5 7.2 R\n",
         "Z1 CTR N I D 0 4500\nZ2 CTR X I D 0 4500\nZ3 TMA Z\xFCrich I D 0 9500\n",
         "PASS\nMAST\nLAKE\n", "Route\n\\B1.txt\nNext wpt\n2\n", L"PASS", L"Z\u00FCrich"},
        {"byte-order mark", bom + "PASS 46.7 7.4 R\nMAST 46.6 7.3 O 950\nLAKE 46.5 7.2 R\n",
         bom + "Z1 CTR N I D 0 4500\nZ2 CTR X I D 0 4500\nZ3 TMA N2 I D 0 9500\n",
         bom + "PASS\nMAST\nLAKE\n", bom + "Route\n\\B1.txt\nNext wpt\n2\n", L"PASS", L"N2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset is followed by the same two calls as in SetUp, because the loaders need the
        // program directory again.
        ResetSystemState();
        GetModuleFileNameW(nullptr, ModulePath, ModulePathCapacity);
        ASSERT_TRUE(GetProgramDirectory(ModulePath));
        Write("waypoints.txt", c.waypoints);
        ASSERT_TRUE(LoadWaypoints());
        ASSERT_EQ(WaypointTable.count, 3);
        EXPECT_EQ(std::wstring(WaypointTable.name[0]), c.firstWaypoint);
        EXPECT_EQ(std::wstring(WaypointTable.name[2]), L"LAKE");
        EXPECT_EQ(WaypointTable.elevation[1], 950.0f);

        Write("zones.txt", c.zones);
        LoadZones();
        ASSERT_EQ(ZoneTable.count, 3);
        EXPECT_EQ(std::wstring(ZoneTable.zone[2].text3), c.lastZoneText3);
        EXPECT_EQ(ZoneTable.zone[2].ceiling, 9500);

        Write("B1.txt", c.route);
        const std::wstring path = PathOf(L"B1.txt");
        std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
        // The route can only load after the waypoints: its first name in the "name" case holds the
        // byte C4 in both files and must match after reading.
        EXPECT_TRUE(LoadRoute(backend.Dialog()));
        EXPECT_EQ(ActiveRoute.count, 3);
        EXPECT_TRUE(backend.Boxes().empty());

        Write("status.txt", c.status);
        EXPECT_TRUE(ReadStatusFile());
        EXPECT_EQ(std::wstring(ActiveRoute.fileName), L"\\B1.txt");
        EXPECT_EQ(ActiveRoute.nextPoint, 2);
    }
}

// Here the loaders report failure, unlike for bad contents, and leave no zones and no active route
// behind.
TEST_F(ReadErrors, DirectoryInPlaceOfAFileCannotBeOpened) {
    for (const char* name : {"waypoints.txt", "zones.txt", "status.txt", "B1.txt"}) {
        std::filesystem::create_directory(backend.ProgramDir() + name);
    }
    EXPECT_FALSE(LoadWaypoints());
    LoadZones();
    EXPECT_EQ(ZoneTable.count, 0);
    EXPECT_FALSE(ReadStatusFile());
    const std::wstring path = PathOf(L"B1.txt");
    std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
    EXPECT_FALSE(LoadRoute(backend.Dialog()));
    EXPECT_FALSE(ActiveRoute.active);
}

} // namespace
