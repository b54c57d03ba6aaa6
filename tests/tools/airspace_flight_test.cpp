// From a national airspace file to the picture in flight: import-openair
// for a route whose zones lie far from the middle of the file, tarnwheel-gps
// flies the route, and render draws every cycle with the program's own
// code. Each zone the route crosses is drawn while the aircraft is in it:
// the frames drawn without that zone's line differ from those with it, in
// the zone's colour.
#include "cycle_reads.h"
#include "render_program.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A zone of the test, a box in degrees.
struct BoxZone {
    const char* name;    // as written into zones.txt (blanks as '_')
    const char* records; // AC and AY, AN, AL, AH
    double south, west, north, east;
    bool firstPointSouth; // the file's first point at the far south-west corner
    QRgb colour;          // at the cruise altitude of 2500 ft
};

const QRgb Red = qRgb(255, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);

const BoxZone Crossed[] = {
    {"Field_CTR", "AC D\nAN Field CTR\nAL SFC\nAH 3000ft MSL\n", 45.95, 9.02, 46.05, 9.17, false,
     Red},
    {"Upper_TMA", "AC C\nAN Upper TMA\nAL 4500ft\nAH FL95\n", 45.9, 9.27, 46.1, 9.42, false, Blue},
    // 96 NM long: its first point lies 1.5 degrees from the route, farther
    // than the program looks for a zone's first vertex.
    {"Long_Range", "AC UNCLASSIFIED\nAY R\nAN Long Range\nAL GND\nAH FL 95\n", 44.5, 9.5, 46.1, 9.6,
     true, Red},
    {"Goal_Danger", "AC G\nAY Q\nAN Goal Danger\nAL 0\nAH 6500 ft AMSL * the valley\n", 45.95, 9.68,
     46.05, 9.78, false, Red},
};

std::string Dms(double degrees, int width) {
    const long seconds = std::lround(degrees * 3600.0);
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld:%02ld:%02ld", width, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

std::string Point(double latitude, double longitude) {
    return "DP " + Dms(latitude, 2) + " N " + Dms(longitude, 3) + " E\n";
}

// 250 zones around the middle of the file, far from the route, then the
// zones the route crosses.
std::string NationalFile() {
    std::string text = "* A national file: its middle lies far from the route\n";
    for (int i = 0; i < 250; ++i) {
        const double south = 47.0 + (i / 25) * 0.05;
        const double west = 5.0 + (i % 25) * 0.05;
        text += "AC D\nAN Crowd " + std::to_string(i) + "\nAL SFC\nAH 3000ft\n" +
                Point(south, west) + Point(south + 0.02, west) + Point(south + 0.02, west + 0.02) +
                Point(south, west + 0.02);
    }
    for (const BoxZone& zone : Crossed) {
        text += zone.records;
        if (zone.firstPointSouth) {
            text += Point(zone.south, zone.west) + Point(zone.north, zone.west) +
                    Point(zone.north, zone.east) + Point(zone.south, zone.east);
        } else {
            text += Point(zone.north, zone.west) + Point(zone.north, zone.east) +
                    Point(zone.south, zone.east) + Point(zone.south, zone.west);
        }
    }
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// A program run to its end, its output in *output; its exit code.
int RunProgram(std::vector<std::string> arguments, std::string* output, const std::string& log) {
    const int exitCode = RunToLogs(std::move(arguments), log, log);
    *output = ReadFile(log);
    return exitCode;
}

// The position of the GGA sentence at the start of a cycle's read.
bool PositionOf(const std::string& read, double* latitude, double* longitude) {
    if (read.rfind("$GPGGA,", 0) != 0) {
        return false;
    }
    std::vector<std::string> fields;
    std::stringstream stream(read.substr(0, read.find('\n')));
    for (std::string field; std::getline(stream, field, ',');) {
        fields.push_back(field);
    }
    if (fields.size() < 6 || fields[2].size() < 4 || fields[4].size() < 5) {
        return false;
    }
    *latitude = std::stod(fields[2].substr(0, 2)) + std::stod(fields[2].substr(2)) / 60.0;
    *longitude = std::stod(fields[4].substr(0, 3)) + std::stod(fields[4].substr(3)) / 60.0;
    *latitude = fields[3] == "S" ? -*latitude : *latitude;
    *longitude = fields[5] == "W" ? -*longitude : *longitude;
    return true;
}

std::string FrameName(std::size_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%04zu.png", index + 1);
    return name;
}

class AirspaceFlight : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/airspace-flight-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        directory = root + "/flight";
        std::string output;
        ASSERT_EQ(
            RunProgram({DATA_TOOL_EXECUTABLE, "init", directory}, &output, root + "/init.log"), 0)
            << output;
    }
    void TearDown() override { fs::remove_all(root); }

    // The flight of the directory drawn by render from a copy of it whose
    // zones.txt is the one given; the frames' directory.
    std::string Render(const std::string& name, const std::string& zones) {
        const std::string copy = root + "/" + name;
        fs::create_directory(copy);
        for (const char* file : {"port.txt", "waypoints.txt", "B1.txt"}) {
            fs::copy_file(directory + "/" + file, copy + "/" + file);
        }
        WriteFile(copy + "/zones.txt", zones);
        const std::string frames = root + "/frames-" + name;
        std::string output;
        EXPECT_EQ(RunProgram({GPS_TOOL_EXECUTABLE, "render", root + "/flight.log", "--dir", copy,
                              "--route", "B1.txt", "--out", frames, "--no-animation"},
                             &output, root + "/render.log"),
                  0)
            << output;
        return frames;
    }

    std::string root;
    std::string directory;
};

TEST_F(AirspaceFlight, EachZoneTheRouteCrossesIsDrawnWhileTheAircraftIsInIt) {
    WriteFile(directory + "/waypoints.txt",
              "START 46.0 8.9 A 1000 45.995 8.89 46.005 8.91\nGOAL 46.0 9.85 A 1200\n");
    WriteFile(directory + "/B1.txt", "START\nGOAL\n");
    WriteFile(root + "/national.txt", NationalFile());

    std::string output;
    ASSERT_EQ(RunProgram({DATA_TOOL_EXECUTABLE, "import-openair", root + "/national.txt", "--dir",
                          directory},
                         &output, root + "/import.log"),
              0)
        << output;
    EXPECT_NE(output.find("route B1.txt"), std::string::npos) << output;
    const std::string zones = ReadFile(directory + "/zones.txt");
    std::vector<std::string> lines;
    std::stringstream stream(zones);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }

    ASSERT_EQ(
        RunProgram({GPS_TOOL_EXECUTABLE, "fly", "--dir", directory, "--route", "B1.txt", "--speed",
                    "150", "--time", "10:00", "--still", "8", "--out", root + "/flight.log"},
                   &output, root + "/fly.log"),
        0)
        << output;
    std::FILE* flight = std::fopen((root + "/flight.log").c_str(), "rb");
    ASSERT_NE(flight, nullptr);
    const std::vector<std::string> reads = CycleReads(flight, RecordingKind::ReceiverLog, 1024);
    std::fclose(flight);

    const std::string all = Render("all", zones);
    for (const BoxZone& zone : Crossed) {
        SCOPED_TRACE(zone.name);
        std::string without;
        int found = 0;
        for (const std::string& line : lines) {
            if (line.rfind(std::string(zone.name) + " ", 0) == 0) {
                ++found;
            } else {
                without += line + "\n";
            }
        }
        ASSERT_EQ(found, 1) << zones;
        const std::string frames = Render(zone.name, without);
        int inside = 0;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            double latitude = 0.0;
            double longitude = 0.0;
            if (!PositionOf(reads[i], &latitude, &longitude) || latitude <= zone.south ||
                latitude >= zone.north || longitude <= zone.west || longitude >= zone.east) {
                continue;
            }
            ++inside;
            const QImage with = QImage(QString::fromStdString(all + FrameName(i)))
                                    .convertToFormat(QImage::Format_RGB32);
            const QImage other = QImage(QString::fromStdString(frames + FrameName(i)))
                                     .convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(with.isNull()) << i;
            ASSERT_EQ(with.size(), other.size()) << i;
            int drawn = 0;
            for (int y = 0; y < with.height(); ++y) {
                for (int x = 0; x < with.width(); ++x) {
                    const QRgb pixel = with.pixel(x, y) & 0xFFFFFF;
                    drawn +=
                        pixel != (other.pixel(x, y) & 0xFFFFFF) && pixel == (zone.colour & 0xFFFFFF)
                            ? 1
                            : 0;
                }
            }
            EXPECT_GT(drawn, 0) << "frame " << i + 1 << " at " << latitude << "," << longitude;
        }
        EXPECT_GE(inside, 3) << "the flight does not cross it";
    }
}

} // namespace
