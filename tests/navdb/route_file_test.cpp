// Route files: choosing one in the file dialog, loading it against the
// waypoint table, the leg lengths and the next point.
#include "navdb/route_file.h"
#include "navdb/waypoint_file.h"
#include "navdb_fixture.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Loads routes against a small waypoint table that is written anew before each test. The tests
// share the global ActiveRoute with the code under test: they fill its fileName and nextPoint,
// call LoadRoute and read the outcome back from it.
class RouteFile : public NavdbFixture {
  protected:
    void SetUp() override {
        NavdbFixture::SetUp();
        // Table indices follow these lines: FIELD1 0, PASS 1, MAST 2, the second PASS 3, the
        // 19-character name 4, AB 5, LAKE 6. A line inserted in between shifts the indices the
        // tests expect.
        Write("waypoints.txt", "FIELD1 46.5000 7.2500 A 420 46.4950 7.2400 46.5050 7.2600\n"
                               "PASS 46.7000 7.4000 R\n"
                               "MAST 46.6000 7.3000 O 950\n"
                               "PASS 10.0 10.0 E\n"
                               "ABCDEFGHIJKLMNOPQRS 47.0 8.0 V\n"
                               "AB 46.0 7.0 E\n"
                               "LAKE 46.9 7.6 E\n");
        ASSERT_TRUE(LoadWaypoints());
    }

    bool LoadRouteText(const std::string& text, int nextPoint = 0) {
        Write("B1.txt", text);
        const std::wstring path = PathOf(L"B1.txt");
        // The + 1 copies the terminating null as well. wmemcpy checks no bounds, so the path must
        // fit fileName.
        std::wmemcpy(ActiveRoute.fileName, path.c_str(), path.size() + 1);
        // Must be set before the load, because LoadRoute takes it as the restored point and brings
        // it into the range of the route.
        ActiveRoute.nextPoint = nextPoint;
        return LoadRoute(backend.Dialog());
    }

    std::vector<std::wstring> RouteNames() const {
        std::vector<std::wstring> names;
        for (int k = 0; k < ActiveRoute.count; ++k) {
            names.emplace_back(ActiveRoute.name[k]);
        }
        return names;
    }
};

TEST_F(RouteFile, RouteOfFourPointsGetsLegLengthsFromLegTwoOn) {
    ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\nMAST\nLAKE\n"));
    EXPECT_TRUE(ActiveRoute.active);
    ASSERT_EQ(ActiveRoute.count, 4);
    EXPECT_EQ(ActiveRoute.waypoint[0], 0);
    EXPECT_EQ(ActiveRoute.waypoint[1], 1);
    EXPECT_EQ(ActiveRoute.waypoint[2], 2);
    // The value is an index into the waypoint table, not a place in the route: LAKE is the fourth
    // point but the seventh table entry.
    EXPECT_EQ(ActiveRoute.waypoint[3], 6);
    EXPECT_EQ(ActiveRoute.legLength[0], 0.0f);
    // Entry k belongs to the leg from point k - 1 to point k, so entry 0 has none. The leg FIELD1
    // to PASS exists, yet its entry stays 0.
    EXPECT_EQ(ActiveRoute.legLength[1], 0.0f);
    // The numbers fit a flat approximation in nautical miles, with 60 to a degree and the
    // longitude part scaled by the cosine of the leg's first latitude. Here 0.1 degrees each way
    // gives 6 and 6 * cos(46.7) = 4.115, together 7.2755. The reverse direction would give a
    // slightly different length.
    EXPECT_NEAR(ActiveRoute.legLength[2], 7.2755, 1e-3);  // PASS to MAST
    EXPECT_NEAR(ActiveRoute.legLength[3], 21.8393, 1e-3); // MAST to LAKE
    EXPECT_EQ(ActiveRoute.nextPoint, 1);
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(RouteFile, RouteOfTwoPointsStoresNoLegLength) {
    ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\n"));
    EXPECT_EQ(ActiveRoute.count, 2);
    for (float length : ActiveRoute.legLength) {
        EXPECT_EQ(length, 0.0f);
    }
    EXPECT_EQ(ActiveRoute.nextPoint, 1);
}

TEST_F(RouteFile, LinesGiveTheirRoutePoints) {
    struct Case {
        const char* text;
        std::vector<std::wstring> names;
    };
    // AB is in the waypoint table, so its absence from the expected names shows that the line was
    // dropped as too short and not looked up. In the last case FIELD1, a space and twelve x make
    // up the 19 characters of one piece, so MAST begins the next.
    const Case cases[] = {
        {"FIELD1\nPASS\nMAST\n", {L"FIELD1", L"PASS", L"MAST"}},
        {"  FIELD1\n   PASS\n", {L"FIELD1", L"PASS"}},
        {"# my route\nFIELD1\n#PASS\nMAST\n", {L"FIELD1", L"MAST"}},
        {"AB\nFIELD1\n\n    \nPASS\n", {L"FIELD1", L"PASS"}},
        {"FIELD1 the field\nPASS over the hill", {L"FIELD1", L"PASS"}},
        {"FIELD1\r\nPASS\r\n", {L"FIELD1", L"PASS"}},
        // A name of 19 characters with its line feed is read in two pieces;
        // the second holds only the line feed and is skipped.
        {"ABCDEFGHIJKLMNOPQRS\nPASS\n", {L"ABCDEFGHIJKLMNOPQRS", L"PASS"}},
        {"ABCDEFGHIJKLMNOPQRS\r\nPASS\r\n", {L"ABCDEFGHIJKLMNOPQRS", L"PASS"}},
        // Characters after the 19th are a piece of their own.
        {"FIELD1 xxxxxxxxxxxxMAST\nPASS\n", {L"FIELD1", L"MAST", L"PASS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(LoadRouteText(c.text));
        EXPECT_TRUE(ActiveRoute.active);
        EXPECT_EQ(RouteNames(), c.names);
    }
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(RouteFile, NameWithoutWaypointShowsRouteErrorWithTheName) {
    struct Case {
        const char* text;
        const wchar_t* boxText;
    };
    // Only a space ends a name, so the tab stays in it and "PASS" is not found. In the second case
    // the first 19 characters end at the r of "road", and the remaining "oad" is looked up as a
    // name. The third stops at the first unknown name, with one box for two bad lines. The fourth
    // shows that case counts.
    const Case cases[] = {
        {"FIELD1\nPASS\tnext wpt\nMAST\n", L"PASS\tnext"},
        {"FIELD1\nPASS and the pass road\n", L"oad"},
        {"FIELD1\nUNKNOWN\nNOWHERE\n", L"UNKNOWN"},
        {"pass\nMAST\n", L"pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A good route is loaded first, so that the inactive route checked below comes from the
        // failed load and not from the starting state.
        ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\n"));
        backend.ClearBoxes();
        EXPECT_FALSE(LoadRouteText(c.text));
        EXPECT_FALSE(ActiveRoute.active);
        ASSERT_EQ(backend.Boxes().size(), 1u);
        EXPECT_EQ(backend.Boxes()[0].text, c.boxText);
        EXPECT_EQ(backend.Boxes()[0].caption, L"Route error");
        EXPECT_EQ(backend.Boxes()[0].owner, backend.Dialog());
        EXPECT_EQ(backend.Boxes()[0].type, MB_OK);
    }
}

TEST_F(RouteFile, EmptyWaypointTableFailsOnTheFirstName) {
    ResetWaypointTable();
    EXPECT_FALSE(LoadRouteText("FIELD1\nPASS\n"));
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text, L"FIELD1");
}

// NO-ROUTE is not in the waypoint table. Looked up like other names it would raise the Route error
// box, so the empty box list shows that it is recognised before the lookup.
TEST_F(RouteFile, NoRouteFileSwitchesGuidanceOffSilently) {
    for (const char* text : {"NO-ROUTE\n", "  NO-ROUTE switch off\nPASS\n", "NO-ROUTE"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\n"));
        EXPECT_FALSE(LoadRouteText(text));
        EXPECT_FALSE(ActiveRoute.active);
    }
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(RouteFile, RouteNamingADoubleWaypointUsesTheFirst) {
    ASSERT_TRUE(LoadRouteText("MAST\nPASS\n"));
    // PASS stands at indices 1 and 3 of the table; the lower one is taken.
    EXPECT_EQ(ActiveRoute.waypoint[1], 1);
}

TEST_F(RouteFile, NextPointStaysOnALegOfTheRoute) {
    struct Case {
        int restored;
        int next;
    };
    // The restored value is limited to 1 up to count - 1, here 1 to 3: 0 and -2 become 1, while 4,
    // one past the last index, becomes 3.
    for (const Case& c :
         {Case{0, 1}, Case{3, 3}, Case{1, 1}, Case{4, 3}, Case{70000, 3}, Case{-2, 1}}) {
        SCOPED_TRACE(c.restored);
        ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\nMAST\nLAKE\n", c.restored));
        EXPECT_EQ(ActiveRoute.nextPoint, c.next);
    }
}

TEST_F(RouteFile, RouteOfFewerThanTwoPointsLeavesGuidanceOff) {
    // One point or none makes no leg to fly. This is no error for the pilot, so no box appears.
    for (const char* text : {"PASS\n", "", "# nothing\nAB\n"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\n"));
        EXPECT_FALSE(LoadRouteText(text));
        EXPECT_FALSE(ActiveRoute.active);
    }
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(RouteFile, FileThatCannotBeOpenedLeavesGuidanceOff) {
    ASSERT_TRUE(LoadRouteText("FIELD1\nPASS\n"));
    const std::wstring missing = PathOf(L"B2.txt");
    std::wmemcpy(ActiveRoute.fileName, missing.c_str(), missing.size() + 1);
    EXPECT_FALSE(LoadRoute(backend.Dialog()));
    EXPECT_FALSE(ActiveRoute.active);
    // The two points of the earlier route are gone although nothing could be read in their place.
    EXPECT_EQ(ActiveRoute.count, 0);
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(RouteFile, NamesBeyondTheCapacityArePassedOver) {
    std::string text;
    for (int k = 0; k < MaxRoutePoints + 5; ++k) {
        text += k % 2 == 0 ? "PASS\n" : "MAST\n";
    }
    ASSERT_TRUE(LoadRouteText(text));
    EXPECT_EQ(ActiveRoute.count, MaxRoutePoints);
    // The length is that of PASS to MAST, which needs an even capacity: the last index kept is
    // then odd, and odd lines are MAST.
    EXPECT_NEAR(ActiveRoute.legLength[MaxRoutePoints - 1], 7.2755, 1e-3);
}

using RouteChooser = NavdbFixture;

TEST_F(RouteChooser, DialogAsksForRouteFilesAndGivesTheFullPath) {
    // Longer than the names of the first design, up to the dialog's limit.
    const std::wstring path = L"\\" + std::wstring(251, L'r') + L"\\B1.txt";
    // One backslash, 251 letters and the seven characters of "\B1.txt" make 259; with the
    // terminating null that fills the 260 of nMaxFile.
    ASSERT_EQ(path.size(), 259u);
    backend.ScriptOpenFile(path);
    ASSERT_TRUE(ChooseRouteFile(backend.Dialog()));
    EXPECT_EQ(std::wstring(ActiveRoute.fileName), path);

    ASSERT_EQ(backend.FileDialogs().size(), 1u);
    const OPENFILENAMEW& record = backend.FileDialogs()[0];
    EXPECT_EQ(record.lStructSize, sizeof(OPENFILENAMEW));
    EXPECT_EQ(record.hwndOwner, backend.Dialog());
    // The filter is a list of null-terminated strings closed by one more null, so it is compared
    // by length: 6 for "Route", 7 for "B*.txt" and 1 for the end. Read as a plain string it would
    // stop after "Route".
    EXPECT_EQ(std::wstring(record.lpstrFilter, 14), std::wstring(L"Route\0B*.txt\0\0", 14));
    EXPECT_EQ(record.nMaxFile, 260u);
    EXPECT_EQ(std::wstring(record.lpstrTitle), L"Open Route File");
    EXPECT_EQ(record.Flags, OFN_EXPLORER);
    EXPECT_EQ(record.lpstrInitialDir, nullptr);
    EXPECT_EQ(record.lpstrDefExt, nullptr);
    EXPECT_EQ(record.nFilterIndex, 0u);
}

TEST_F(RouteChooser, CancelLeavesTheFileNameAsItWas) {
    backend.ScriptOpenFile(L"\\My Documents\\B1.txt");
    ASSERT_TRUE(ChooseRouteFile(backend.Dialog()));
    backend.ScriptOpenFileCancel();
    EXPECT_FALSE(ChooseRouteFile(backend.Dialog()));
    EXPECT_EQ(std::wstring(ActiveRoute.fileName), L"\\My Documents\\B1.txt");
}

} // namespace
