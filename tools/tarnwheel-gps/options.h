// The command line of tarnwheel-gps.
#pragma once

#include "flight_model.h"

#include <string>

enum class SimMode { Fly, Replay, Bridge };

enum class OutageKind { NoFix, Silence };

struct SimOptions {
    SimMode mode = SimMode::Fly;
    std::string link; // where to link the pseudo-terminal; empty: only print it
    double timeScale = 1.0;
    int baud = 4800;     // the line's pace
    bool atOnce = false; // fly, replay: each burst in one write, not paced
    bool quiet = false;
    bool help = false; // -h or --help after the mode

    // fly
    std::string directory = ".";
    std::string route;
    FlightOptions flight;
    double geoidSeparation = -32.0; // metres, as around the sample region
    int startTimeOfDay = -1;        // UTC seconds since midnight; -1: now
    int outageSeconds = 0;
    int outageStart = -1; // seconds into the flight; -1: the middle of the cruise
    OutageKind outageKind = OutageKind::NoFix;
    bool hold = false;          // keep standing and sending after the flight
    bool waitForReader = false; // stand until the system reads the line
    std::string outFile;        // write the flight into this file at once instead

    // replay
    std::string file;
    bool paceBySecond = false;

    // bridge
    std::string input = "-"; // a device or file; "-": standard input
    int inputBaud = 4800;
    bool gpsd = false; // read a gpsd daemon instead of the input
    std::string gpsdHost;
    std::string gpsdPort;
};

// False, with a message in error, for an unknown mode or option, a missing
// or malformed value, or a value out of its range.
bool ParseOptions(int argc, char** argv, SimOptions* options, std::string* error);
const char* UsageText();
// "unknown mode flyy; did you mean fly?", or for an option in place of the
// mode, the nearest of --help and --version.
std::string UnknownModeMessage(const std::string& mode);
