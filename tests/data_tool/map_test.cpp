// map and the data exports: the picture of a small program directory checked
// by pixels that must be there, and the waypoints, routes and zones read back
// by gpsbabel and Qt.
#include "data_tool_fixture.h"

#include "map_data.h"
#include "map_frame.h"
#include "map_image.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

// An airfield with a runway, a turn point and a mast; a restricted zone apart
// from them; a route between the airfield and the turn point, and one that
// names a point the waypoint file lacks.
const char* const Waypoints = "HOME 46.5000 7.2500 A 3300 46.4950 7.2400 46.5050 7.2600\n"
                              "TURN 46.7000 7.6000 R\n"
                              "MAST 46.6000 7.1000 O 5200\n";
// Listed clockwise: north, east, then south.
const char* const Zones = "RZONE CTR NORTH INFO R 2000 9500 46.80 7.00 46.90 7.00 46.90 7.20 "
                          "46.80 7.20\n";

// Each test starts from the same five-file set because the test framework builds a new fixture and
// runs SetUp for every test. A test may therefore overwrite a file, as AFullTableIsNamed does with
// the waypoints, without disturbing the others.
class MapTest : public DataToolDirectory {
  protected:
    void SetUp() override {
        // This override replaces the base class's SetUp, so it has to be called by name, and
        // called first: the writes below rely on the directory it prepares.
        DataToolDirectory::SetUp();
        Write("waypoints.txt", Waypoints);
        Write("zones.txt", Zones);
        Write("B1.txt", "HOME\nTURN\n");
        Write("B2.txt", "HOME\nMISSING\n");
    }

    // The frame the map of the whole directory is drawn in.
    MapFrame WholeFrame() {
        // The expected frame is worked out here from the same files and with the same functions
        // the tests check, so positions can be given in degrees instead of fixed pixel numbers.
        // The result matches the tool's picture only when the tool draws the whole directory at
        // its default size.
        MapData data;
        std::string error;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one. After a failed load the frame is still computed,
        // from whatever data holds.
        EXPECT_TRUE(LoadMapData(directory, &data, &error)) << error;
        return FrameAround(PointsOfMap(data), DefaultMapSizeForTest);
    }

    // Must stay equal to the size the tool takes without --size. If the two part, the picture test
    // stops at its comparison of width and height.
    static constexpr int DefaultMapSizeForTest = 1600;
};

// The pixel position is cut, not rounded, to whole numbers, so 12.9 reads column 12. The point has
// to lie inside the picture, because QImage::pixel gives no defined result outside it.
QRgb PixelAt(const QImage& image, const MapFrame& frame, MapPoint point) {
    const MapPixel pixel = PixelOf(frame, point);
    return image.pixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
}

// A colour as the image holds it, within 2 of each channel.
void ExpectNear(QRgb actual, QColor expected, const char* what) {
    // The channels are compared one by one, so a failure shows which of them is off; alpha is not
    // compared.
    EXPECT_LE(std::abs(qRed(actual) - expected.red()), 2) << what;
    EXPECT_LE(std::abs(qGreen(actual) - expected.green()), 2) << what;
    EXPECT_LE(std::abs(qBlue(actual) - expected.blue()), 2) << what;
}

// The colour one gets by painting over white: the 255 in the formula is the ground's channel. With
// alpha 51, a channel of 100 becomes (100 * 51 + 255 * 204) / 255 = 224. The ground must be white
// for this to match the picture.
QColor Blended(QColor colour, int alpha) {
    auto over = [alpha](int value) { return (value * alpha + 255 * (255 - alpha)) / 255; };
    return QColor(over(colour.red()), over(colour.green()), over(colour.blue()));
}

TEST_F(MapTest, FrameIsNorthUpWithAMileAsLongEastAsNorth) {
    const MapFrame frame = WholeFrame();
    const MapPixel centre = PixelOf(frame, frame.centre);
    const MapPixel north =
        PixelOf(frame, MapPoint{frame.centre.latitude + 0.1, frame.centre.longitude});
    // A degree of longitude shrinks with the cosine of the latitude, so the step east is widened
    // to cover the same distance as the 0.1 degree north. At 46.7 degrees, for example, it is 0.1
    // / 0.686, or about 0.146 degree.
    const MapPixel east =
        PixelOf(frame, MapPoint{frame.centre.latitude,
                                frame.centre.longitude +
                                    0.1 / std::cos(frame.centre.latitude * M_PI / 180)});
    // Exact equality is meant: x must not depend on latitude at all, or north would lean to one
    // side.
    EXPECT_EQ(north.x, centre.x);
    // Pixel rows count downwards, so a point farther north has the smaller y.
    EXPECT_LT(north.y, centre.y);
    EXPECT_GT(east.x, centre.x);
    EXPECT_NEAR(east.x - centre.x, centre.y - north.y, 1e-6);
    // The margin is thin. From 7.00 to 7.60 east is 0.6 * 0.686, about 0.411 in degrees of
    // latitude, against at most 0.405 from the runway's end at 46.495 to the zone's edge at 46.90.
    // A small change to the test data can make the height the longer side.
    EXPECT_EQ(frame.width, DefaultMapSizeForTest); // the zone and the route span more east
}

TEST_F(MapTest, PictureShowsZoneColourRouteAndRunwayWhereTheyLie) {
    const std::string png = PathOf("map.png");
    const ProgramOutput out = RunDataTool("map " + directory + " --png " + png);
    // Fatal, because without a finished run there is no picture to load below.
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("drawn: 3 waypoints, 1 zone, 1 route"), std::string::npos)
        << out.output;
    EXPECT_NE(out.output.find("B2.txt: not drawn: it names MISSING"), std::string::npos)
        << out.output;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    const MapFrame frame = WholeFrame();
    // The size is settled before any pixel is read: the sample points are placed by the computed
    // frame, and in a picture of another size they would hit other places.
    ASSERT_EQ(image.width(), frame.width);
    ASSERT_EQ(image.height(), frame.height);

    // Inside the zone (away from its label below the north edge), its class
    // colour lightly over the ground; outside it, the ground.
    ExpectNear(PixelAt(image, frame, MapPoint{46.82, 7.03}),
               Blended(ZoneClassColour('R'), ZoneFillAlpha), "inside the zone");
    // 6.97 lies 0.03 degree west of the westernmost point of the data, the zone's edge at 7.00, so
    // this sample also relies on the margin the frame leaves around its points.
    ExpectNear(PixelAt(image, frame, MapPoint{46.82, 6.97}), MapGround, "west of the zone");
    // The route's line between its two points, and the runway between its ends.
    for (const double share : {0.25, 0.5, 0.75}) {
        // The steps 0.2 and 0.35 are TURN minus HOME in degrees, so share 0.5 gives 46.6, 7.425.
        // The colour is compared exactly, which asks for a pixel fully covered by the line and not
        // one on its softened edge.
        EXPECT_EQ(PixelAt(image, frame, MapPoint{46.5 + 0.2 * share, 7.25 + 0.35 * share}),
                  RouteColour.rgb())
            << share;
    }
    // A quarter of the way from the runway's end at 46.495, 7.24 to the one at 46.505, 7.26. This
    // keeps clear of the middle, where the airfield's own point lies and the route begins.
    EXPECT_EQ(PixelAt(image, frame, MapPoint{46.4975, 7.245}), RunwayColour.rgb());
    // The refused route from HOME towards nowhere is not drawn: the ground
    // beside the mast stays plain.
    ExpectNear(PixelAt(image, frame, MapPoint{46.55, 7.0}), MapGround, "no second route");
}

TEST_F(MapTest, RouteOptionCentresOnThatRoute) {
    const std::string png = PathOf("b1.png");
    const ProgramOutput out =
        RunDataTool("map " + directory + " --png " + png + " --route B1.txt --size 800");
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find(png + ": 800 x "), std::string::npos) << out.output;
    // The middle of HOME and TURN: (46.5 + 46.7) / 2 = 46.6 and (7.25 + 7.6) / 2 = 7.425. The zone
    // and the mast would pull the centre elsewhere if they still counted.
    EXPECT_NE(out.output.find("centre 46.6000,7.4250"), std::string::npos) << out.output;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    // The route's middle is the picture's middle.
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), RouteColour.rgb());
}

TEST_F(MapTest, RefusesWhatItCannotDraw) {
    // Exit code 2 stands for arguments the tool rejects, 1 for arguments it accepts but whose
    // route or data cannot be drawn. A route name with a path in it falls in the first group.
    const struct {
        const char* arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {" --png OUT --route B2.txt", 1, "names MISSING"},
        {" --png OUT --route B9.txt", 1, "no such route file"},
        {" --png OUT --route ../B1.txt", 2, "--route"},
        {" --png OUT --size 10", 2, "--size"},
        {"", 2, "--png"},
    };
    for (const auto& c : cases) {
        std::string arguments = c.arguments;
        // OUT is a placeholder, since the path of the test directory is known only at run time.
        // The last case has none, and replace at npos would throw.
        const std::size_t out = arguments.find("OUT");
        if (out != std::string::npos) {
            arguments.replace(out, 3, PathOf("x.png"));
        }
        const ProgramOutput result = RunDataTool("map " + directory + arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        // A refusal must leave no picture behind. The cases share one path, so a file left by one
        // of them would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(PathOf("x.png"))) << c.arguments;
    }
    // With no files at all nothing is wrong with the arguments, so this is exit code 1 and not 2.
    const std::string empty = PathOf("empty");
    std::filesystem::create_directory(empty);
    const ProgramOutput nothing = RunDataTool("map " + empty + " --png " + PathOf("x.png"));
    EXPECT_EQ(nothing.exitCode, 1) << nothing.output;
    EXPECT_NE(nothing.output.find("nothing to draw"), std::string::npos) << nothing.output;
}

// A waypoint file beyond the program's table: the map says that what the
// program passes over is not drawn.
TEST_F(MapTest, AFullTableIsNamed) {
    std::string waypoints;
    // One waypoint more than the 1000 the table holds. The remainder keeps the decimals at three
    // digits, from 46.100 to 46.899; P850 gets 46.150, the same place as P50, while the names stay
    // distinct.
    for (int i = 0; i < 1001; ++i) {
        waypoints += "P" + std::to_string(i) + " 46." + std::to_string(100 + i % 800) + " 7.25 R\n";
    }
    // This replaces HOME and TURN as well, so the points the route files name are gone and the
    // checks below look at waypoints only.
    Write("waypoints.txt", waypoints);
    const ProgramOutput out = RunDataTool("map " + directory + " --png " + PathOf("full.png"));
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("drawn: 1000 waypoints"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("waypoints.txt fills the program's 1000 waypoints"),
              std::string::npos)
        << out.output;
    // The single zone is far from filling its table, so the notice must be given per file and not
    // for both at once.
    EXPECT_EQ(out.output.find("zones.txt fills"), std::string::npos) << out.output;
}

// ---- export --waypoints and --zones ----

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    // A newline at the very end adds no empty line, and an empty text gives an empty list:
    // "a\r\nb\n" becomes "a" and "b".
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(MapTest, WaypointsAndRoutesAsGpxAsGpsbabelReadsThem) {
    const std::string gpx = PathOf("points.gpx");
    const ProgramOutput out = RunDataTool("export " + directory + " --waypoints " + gpx);
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find(gpx + ": 3 waypoints, 1 route"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("B2.txt: left out"), std::string::npos) << out.output;

    // gpsbabel reads waypoints and routes in separate passes, -w here and -r below, and writes to
    // standard output, which RunCommand hands back. It has to be installed for this test to pass.
    const ProgramOutput points = RunCommand("gpsbabel -w -i gpx -f " + gpx + " -o unicsv -F -");
    ASSERT_EQ(points.exitCode, 0) << points.output;
    // Heights go from feet to metres: 3300 * 0.3048 = 1005.84 and 5200 * 0.3048 = 1584.96, shown
    // with one decimal. TURN has no height in the waypoint file and must come out empty, not as 0.
    EXPECT_EQ(Lines(points.output),
              (std::vector<std::string>{
                  "No,Latitude,Longitude,Name,Altitude", "1,46.500000,7.250000,\"HOME\",1005.8",
                  "2,46.700000,7.600000,\"TURN\",", "3,46.600000,7.100000,\"MAST\",1585.0"}));
    const ProgramOutput route = RunCommand("gpsbabel -r -i gpx -f " + gpx + " -o unicsv -F -");
    ASSERT_EQ(route.exitCode, 0) << route.output;
    // No Altitude column appears in this pass, so the route's points are expected without a
    // height, even HOME, which has one as a waypoint.
    EXPECT_EQ(Lines(route.output), (std::vector<std::string>{"No,Latitude,Longitude,Name",
                                                             "1,46.500000,7.250000,\"HOME\"",
                                                             "2,46.700000,7.600000,\"TURN\""}));
}

// The zone's ring as a list of longitude, latitude pairs.
using Ring = std::vector<std::pair<double, double>>;

// The shoelace sum with longitude as x and latitude as y: positive when the ring runs
// anticlockwise. The ring must repeat its first point at the end, or the closing side is not
// counted. (0,0), (1,0), (1,1), (0,0) gives 0 + 1 + 0 = 1, twice the area of 0.5.
double TwiceSignedArea(const Ring& ring) {
    double sum = 0.0;
    // Written as i + 1 < size because size - 1 on an empty ring would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        sum += ring[i].first * ring[i + 1].second - ring[i + 1].first * ring[i].second;
    }
    return sum;
}

TEST_F(MapTest, ZonesAsKmlAndGeoJsonReadBack) {
    const std::string kml = PathOf("zones.kml");
    const std::string json = PathOf("zones.geojson");
    // The format follows from the file's ending, so the two formats take two runs. This one also
    // shows that zones and waypoints can be exported together.
    const ProgramOutput out =
        RunDataTool("export " + directory + " --zones " + kml + " --waypoints " + PathOf("w.gpx"));
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find(kml + ": 1 zone"), std::string::npos) << out.output;
    ASSERT_EQ(RunDataTool("export " + directory + " --zones " + json).exitCode, 0);

    QFile kmlFile(QString::fromStdString(kml));
    ASSERT_TRUE(kmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&kmlFile);
    std::string name, coordinates, floor, ceiling, dataName;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == u"Data") {
            // Remembered until the value element inside this Data element is reached, which is
            // where it decides where the text goes.
            dataName = xml.attributes().value("name").toString().toStdString();
        } else if (xml.name() == u"value") {
            // A value that is neither floor nor ceiling is put into dataName as a place to drop
            // it; the next Data element sets dataName afresh.
            const std::string value = xml.readElementText().toStdString();
            (dataName == "floor_ft"     ? floor
             : dataName == "ceiling_ft" ? ceiling
                                        : dataName) = value;
        } else if (xml.name() == u"name" && name.empty()) {
            name = xml.readElementText().toStdString();
        } else if (xml.name() == u"coordinates") {
            coordinates = xml.readElementText().toStdString();
        }
    }
    // The loop also ends on malformed XML, because atEnd turns true after an error, so this check
    // is what tells a complete file from a broken one.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(floor, "2000");
    EXPECT_EQ(ceiling, "9500");
    std::istringstream triples(coordinates);
    Ring kmlRing;
    for (std::string triple; triples >> triple;) {
        double lon = 0, lat = 0, height = 0;
        // KML writes longitude first, the reverse of the order in zones.txt, and the height third.
        // A triple with fewer numbers is a failure here.
        ASSERT_EQ(std::sscanf(triple.c_str(), "%lf,%lf,%lf", &lon, &lat, &height), 3) << triple;
        kmlRing.emplace_back(lon, lat);
    }
    // Four corners and the first one again to close the ring.
    ASSERT_EQ(kmlRing.size(), 5u) << coordinates;
    EXPECT_EQ(kmlRing.front(), kmlRing.back());

    QFile jsonFile(QString::fromStdString(json));
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(jsonFile.readAll(), &parseError);
    ASSERT_EQ(parseError.error, QJsonParseError::NoError);
    const QJsonArray features = document.object()["features"].toArray();
    // Fatal, because the first feature is taken without a further check.
    ASSERT_EQ(features.size(), 1);
    const QJsonObject feature = features[0].toObject();
    const QJsonObject properties = feature["properties"].toObject();
    EXPECT_EQ(properties["name"].toString(), "RZONE");
    EXPECT_EQ(properties["class"].toString(), "R");
    EXPECT_EQ(properties["floor_ft"].toInt(), 2000);
    EXPECT_EQ(properties["ceiling_ft"].toInt(), 9500);
    EXPECT_EQ(feature["geometry"].toObject()["type"].toString(), "Polygon");
    Ring jsonRing;
    // Index 0 picks the polygon's outer ring; each position in it is longitude, then latitude.
    for (const QJsonValue position :
         feature["geometry"].toObject()["coordinates"].toArray()[0].toArray()) {
        jsonRing.emplace_back(position.toArray()[0].toDouble(), position.toArray()[1].toDouble());
    }
    ASSERT_EQ(jsonRing.size(), 5u);
    EXPECT_EQ(jsonRing.front(), jsonRing.back());
    // The file lists the zone clockwise; GeoJSON's outer ring runs anticlockwise.
    EXPECT_GT(TwiceSignedArea(jsonRing), 0.0);
    // The file's last corner, 46.80 7.20, comes first, as it does when the list is simply reversed
    // to turn its direction.
    EXPECT_EQ(jsonRing.front(), (std::pair<double, double>{7.2, 46.8}));
}

// An ending the tool has no format for counts as a wrong argument, hence exit code 2, and the
// message has to name the endings that work.
TEST_F(MapTest, ZonesExportNeedsAKnownFormat) {
    const ProgramOutput out = RunDataTool("export " + directory + " --zones " + PathOf("z.txt"));
    EXPECT_EQ(out.exitCode, 2) << out.output;
    EXPECT_NE(out.output.find(".kml or .geojson"), std::string::npos) << out.output;
}

} // namespace
