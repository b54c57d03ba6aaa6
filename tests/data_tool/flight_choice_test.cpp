// The choice by flight: routes read as the program reads them, distances to
// them, and the centre's fallbacks.
#include "data_tool_fixture.h"

#include "flight_choice.h"

namespace {

// Each test starts from the same three waypoints and adds the route files it needs. Choose points
// the request at the test's own directory, so the routes and waypoints.txt come from there.
class FlightChoiceTest : public DataToolDirectory {
  protected:
    void SetUp() override {
        DataToolDirectory::SetUp();
        // WEST and EAST share latitude 46.0, so the leg between them runs east to west. NORTH
        // makes the middle of the extent differ from the mean latitude.
        Write("waypoints.txt", "WEST 46.0 7.0 A\nEAST 46.0 8.0 A\nNORTH 47.0 7.5 A\n");
    }
    FlightChoice Choose(const FlightRequest& given, bool ok = true) {
        FlightRequest request = given;
        request.directory = directory;
        FlightChoice choice;
        std::string error;
        // The two corners stand for the extent of the imported file. They decide the centre only
        // when neither the request nor waypoints.txt gives one.
        EXPECT_EQ(ChooseFlight(request, {{50.0, 10.0}, {52.0, 12.0}}, &choice, &error), ok)
            << error;
        return choice;
    }
};

TEST_F(FlightChoiceTest, EveryRouteFileOfTheDirectoryUnlessRoutesAreGiven) {
    Write("B1.txt", "WEST\nEAST\n");
    Write("B2.txt", "WEST\nNORTH\n");
    Write("B3.txt", "WEST\nNOWHERE\n");
    // A sound route, but its name does not begin with B: the count of two below shows that it is
    // not picked up unasked.
    Write("C1.txt", "EAST\nNORTH\n");
    FlightChoice all = Choose({});
    ASSERT_EQ(all.routes.size(), 2u);
    EXPECT_EQ(all.routes[0].file, "B1.txt");
    EXPECT_EQ(all.routes[1].points.size(), 2u);
    ASSERT_EQ(all.notes.size(), 1u);
    EXPECT_EQ(all.notes[0], "B3.txt passed over: \"NOWHERE\" is not in waypoints.txt");

    FlightRequest named;
    // A bare name is looked up in the directory, and a full path works as well.
    named.routeFiles = {"C1.txt", PathOf("B2.txt")};
    const FlightChoice given = Choose(named);
    ASSERT_EQ(given.routes.size(), 2u);
    EXPECT_EQ(given.routes[0].points[1].latitude, 47.0);

    FlightRequest broken;
    // The same file that is merely noted when found in the directory is an error when asked for by
    // name.
    broken.routeFiles = {"B3.txt"};
    Choose(broken, false);
}

TEST_F(FlightChoiceTest, DistancesToTheRouteAreZeroWhereItPasses) {
    Write("B1.txt", "WEST\nEAST\n");
    const FlightChoice choice = Choose({});
    // A square the leg crosses, one it ends in, one 0.1 degree north of it.
    const std::vector<GeoPoint> crossed = {{45.9, 7.4}, {46.1, 7.4}, {46.1, 7.6}, {45.9, 7.6}};
    const std::vector<GeoPoint> atEnd = {{45.9, 7.9}, {46.1, 7.9}, {46.1, 8.1}, {45.9, 8.1}};
    const std::vector<GeoPoint> north = {{46.1, 7.4}, {46.2, 7.4}, {46.2, 7.6}, {46.1, 7.6}};
    // The leg has no end inside this square and touches none of its corners, so zero can come only
    // from the leg cutting its sides.
    EXPECT_EQ(OutlineDistanceMetres(choice, crossed), 0.0);
    EXPECT_EQ(OutlineDistanceMetres(choice, atEnd), 0.0);
    const double tenth = DistanceMetres({46.0, 7.5}, {46.1, 7.5});
    EXPECT_NEAR(OutlineDistanceMetres(choice, north), tenth, 20.0);
    EXPECT_NEAR(PointDistanceMetres(choice, {46.1, 7.5}), tenth, 20.0);
    // The request sets no corridor, so this pins the default of 20 NM, with the limit itself still
    // inside.
    EXPECT_TRUE(InCorridor(choice, 20.0 * 1852.0));
    EXPECT_FALSE(InCorridor(choice, 20.1 * 1852.0));
}

// With a route, --radius reaches no nearer than the corridor: what lies
// within it is never left out for the radius.
TEST_F(FlightChoiceTest, TheRadiusStopsAtTheCorridor) {
    Write("B1.txt", "WEST\nEAST\n");
    FlightRequest request;
    request.radiusNm = 1.0;
    request.corridorNm = 20.0;
    const FlightChoice choice = Choose(request);
    // The larger of the two limits counts: with radius 1 and corridor 20 it is 20 NM, with radius
    // 30 it is 30 NM.
    EXPECT_FALSE(BeyondRadius(choice, 1.0 * 1852.0));
    EXPECT_FALSE(BeyondRadius(choice, 5.0 * 1852.0));
    EXPECT_FALSE(BeyondRadius(choice, 20.0 * 1852.0));
    EXPECT_TRUE(BeyondRadius(choice, 20.1 * 1852.0));
    request.radiusNm = 30.0;
    EXPECT_FALSE(BeyondRadius(Choose(request), 30.0 * 1852.0));
    EXPECT_TRUE(BeyondRadius(Choose(request), 30.1 * 1852.0));
}

TEST_F(FlightChoiceTest, TheCentreAndWhereItCameFrom) {
    FlightRequest centred;
    centred.centre = GeoPoint{46.5, 7.25};
    centred.radiusNm = 30.0;
    const FlightChoice given = Choose(centred);
    EXPECT_TRUE(given.routes.empty());
    EXPECT_EQ(given.centreOrigin, "--centre");
    EXPECT_TRUE(BeyondRadius(given, 30.01 * 1852.0));
    EXPECT_FALSE(BeyondRadius(given, 30.0 * 1852.0));
    const std::vector<GeoPoint> around = {{46.4, 7.2}, {46.6, 7.2}, {46.6, 7.3}, {46.4, 7.3}};
    // The centre lies inside the outline without touching a side, so the distance is zero by
    // containment.
    EXPECT_EQ(OutlineDistanceMetres(given, around), 0.0);
    const std::vector<std::string> lines = FlightSummaryLines(given);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "centre 46.50000,7.25000 (--centre): distances measured from it");
    EXPECT_EQ(lines[1], "radius 30 NM");

    const FlightChoice waypoints = Choose({});
    EXPECT_EQ(waypoints.centreOrigin, "the middle of waypoints.txt");
    // The middle of the extent, (46.0 + 47.0) / 2 = 46.5; averaging the three latitudes would give
    // 46.33.
    EXPECT_EQ(waypoints.centre.latitude, 46.5);
    EXPECT_EQ(waypoints.centre.longitude, 7.5);

    // With no waypoints left, the centre falls back to the corners given in Choose: (50.0 + 52.0)
    // / 2 = 51.0.
    Write("waypoints.txt", "");
    const FlightChoice file = Choose({});
    EXPECT_EQ(file.centreOrigin, "the middle of the imported file");
    EXPECT_EQ(file.centre.latitude, 51.0);
}

} // namespace
