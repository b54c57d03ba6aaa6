// The route status file: written at the end of a run, read back at Start.
#include "navdb/route_file.h"
#include "navdb/status_file.h"
#include "navdb/waypoint_file.h"
#include "navdb_fixture.h"
#include "platform/win_crt.h"

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

class StatusFile : public NavdbFixture {
  protected:
    void SetRoute(const std::wstring& path, int nextPoint) {
        std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
        ActiveRoute.nextPoint = nextPoint;
        ActiveRoute.active = true;
        RouteStatusTaken = true;
    }
};

TEST_F(StatusFile, ActiveRouteIsWrittenAndReadBack) {
    SetRoute(L"\\My Documents\\B1.txt", 3);
    WriteStatusFile();
    EXPECT_EQ(backend.ReadProgramFile("status.txt"),
              "Route\n\\My Documents\\B1.txt\nNext wpt\n3\n");

    ResetActiveRoute();
    EXPECT_TRUE(ReadStatusFile());
    EXPECT_EQ(std::wstring(ActiveRoute.fileName), L"\\My Documents\\B1.txt");
    EXPECT_EQ(ActiveRoute.nextPoint, 3);
}

// A route in a directory whose name is not UTF-8 (from an old system) is
// saved and found again.
TEST_F(StatusFile, RouteInADirectoryOfAnyBytesComesBack) {
    Write("waypoints.txt", "FIELD1 46.5 7.25 A\nPASS 46.7 7.4 R\nMAST 46.6 7.3 O\n");
    std::filesystem::create_directory(backend.ProgramDir() + "Fl\xFCge");
    Write("Fl\xFCge/B1.txt", "FIELD1\nPASS\nMAST\n");
    wchar_t route[512];
    ASSERT_TRUE(
        PlatformPathFromPosix((backend.ProgramDir() + "Fl\xFCge/B1.txt").c_str(), route, 512));
    SetRoute(route, 2);
    WriteStatusFile();

    ResetActiveRoute();
    ASSERT_TRUE(LoadWaypoints());
    ASSERT_TRUE(ReadStatusFile());
    EXPECT_EQ(std::wstring(ActiveRoute.fileName), route);
    EXPECT_TRUE(LoadRoute(backend.Dialog()));
    EXPECT_EQ(ActiveRoute.count, 3);
}

TEST_F(StatusFile, NextStartGoesOnAtTheSavedPoint) {
    Write("waypoints.txt",
          "FIELD1 46.5 7.25 A\nPASS 46.7 7.4 R\nMAST 46.6 7.3 O\nLAKE 46.9 7.6 E\n");
    Write("B1.txt", "FIELD1\nPASS\nMAST\nLAKE\n");
    SetRoute(PathOf(L"B1.txt"), 3);
    WriteStatusFile();

    ResetActiveRoute();
    ASSERT_TRUE(LoadWaypoints());
    ActiveRoute.active = ReadStatusFile();
    ASSERT_TRUE(ActiveRoute.active);
    EXPECT_TRUE(LoadRoute(backend.Dialog()));
    EXPECT_EQ(ActiveRoute.nextPoint, 3);
}

TEST_F(StatusFile, NoRouteIsWrittenAsNoAndReadAsNoRoute) {
    SetRoute(L"\\My Documents\\B1.txt", 3);
    ActiveRoute.active = false;
    WriteStatusFile();
    EXPECT_EQ(backend.ReadProgramFile("status.txt"), "Route\nNO\n");
    EXPECT_FALSE(ReadStatusFile());
    EXPECT_EQ(std::wstring(ActiveRoute.fileName), L"NO");
}

TEST_F(StatusFile, LinesAreTakenByPosition) {
    struct Case {
        const char* file;
        bool route;
        const wchar_t* fileName;
        int nextPoint;
    };
    const Case cases[] = {
        {"Route\n\\My Documents\\B1.txt\nNext wpt\n3\n", true, L"\\My Documents\\B1.txt", 3},
        {"x\n\\B1.txt\n\n12 points\n", true, L"\\B1.txt", 12},
        {"Route\r\n\\B1.txt\r\nNext wpt\r\n3\r\n", true, L"\\B1.txt", 3},
        // Line 4 of 0, missing or without a number: 0, the first leg.
        {"Route\n\\B1.txt\nNext wpt\n0\n", true, L"\\B1.txt", 0},
        {"Route\n\\B1.txt\nNext wpt\n", true, L"\\B1.txt", 0},
        {"Route\n\\B1.txt\nNext wpt\nthird\n", true, L"\\B1.txt", 0},
        // Only the line feed is removed: a path that ends the file stays whole.
        {"Route\n\\My Documents\\B1.txt", true, L"\\My Documents\\B1.txt", 0},
        // A lone CR that ends the file's last line is a line end, not a
        // character of the path.
        {"Route\r\n\\My Documents\\B1.txt\r", true, L"\\My Documents\\B1.txt", 0},
        // A line 2 that begins with N means no route, whatever follows.
        {"Route\nNO\n", false, L"NO", 0},
        {"Route\nNORTH\\B1.txt\nNext wpt\n2\n", false, L"NORTH\\B1.txt", 0},
        // Only the capital letter: a path that begins with a small n is a route.
        {"Route\nnorth\\B1.txt\nNext wpt\n2\n", true, L"north\\B1.txt", 2},
        {"Route\nno\nNext wpt\n2\n", true, L"no", 2},
        {"Route\n", false, L"", 0},
        {"", false, L"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResetActiveRoute();
        Write("status.txt", c.file);
        EXPECT_EQ(ReadStatusFile(), c.route);
        EXPECT_EQ(std::wstring(ActiveRoute.fileName), c.fileName);
        EXPECT_EQ(ActiveRoute.nextPoint, c.nextPoint);
    }
}

TEST_F(StatusFile, MissingFileGivesNoRoute) {
    EXPECT_FALSE(ReadStatusFile());
}

TEST_F(StatusFile, LongPathsComeBackWholeAndTooLongOnesAreRefused) {
    for (std::size_t length : {127u, 200u, 259u}) {
        const std::wstring path = L"\\" + std::wstring(length - 8, L'p') + L"\\B1.txt";
        SetRoute(path, 2);
        WriteStatusFile();
        ResetActiveRoute();
        EXPECT_TRUE(ReadStatusFile()) << length;
        EXPECT_EQ(std::wstring(ActiveRoute.fileName), path);
        EXPECT_EQ(ActiveRoute.nextPoint, 2);
    }

    // A path cut to fit would name another file.
    Write("status.txt", "Route\n\\" + std::string(300, 'p') + "\\B1.txt\nNext wpt\n2\n");
    EXPECT_FALSE(ReadStatusFile());
    EXPECT_EQ(ActiveRoute.fileName[0], L'\0');
}

// Until the run has read the file or the pilot chose a route, the file is
// the only record of the route: it stays byte for byte (no line end added
// either). Once taken up, no route is written as such.
TEST_F(StatusFile, OnlyARunThatTookUpTheRouteRewritesIt) {
    const std::string saved = "Route\n\\B1.txt\nNext wpt\n3";
    Write("status.txt", saved);
    WriteStatusFile();
    EXPECT_EQ(backend.ReadProgramFile("status.txt"), saved);
    std::filesystem::remove(backend.ProgramDir() + "status.txt");
    WriteStatusFile();
    EXPECT_FALSE(backend.ProgramFileExists("status.txt"));

    Write("status.txt", saved);
    RouteStatusTaken = true;
    WriteStatusFile();
    EXPECT_EQ(backend.ReadProgramFile("status.txt"), "Route\nNO\n");
}

} // namespace
