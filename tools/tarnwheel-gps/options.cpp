/*
 * Turns the command line of the fly, replay and bridge modes into a SimOptions, or into one error
 * message. ParseOptions picks the mode from argv[1], takes that mode's option table from OptionsOf
 * and lets an OptionReader walk the arguments from index 2. Values go through small parsers that
 * check syntax and range together, and CheckTogether then judges combinations once the whole line
 * is read. Defaults live in SimOptions, so an option that is not given leaves its field as it was.
 * The help text and the tables are separate lists that have to be kept in step by hand.
 */
#include "options.h"

#include "gpsd_client.h"
#include "option_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Accepts text only if strtod consumes all of it and the result lies within low and high, both
// included. On failure *value keeps what it had, so a default is never half overwritten.
bool ParseNumber(const char* text, double low, double high, double* value) {
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    // end == text means that no number was found, and a character left at end means trailing text,
    // as in 12kt. The isfinite test is needed for nan, which compares false with both bounds and
    // would otherwise pass the range check.
    if (end == text || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

// Goes through ParseNumber, so 1e3 and 12.0 count as whole numbers while 12.5 is refused. The
// range check comes before the cast, and with int bounds the cast can therefore not overflow.
bool ParseWhole(const char* text, int low, int high, int* value) {
    double parsed = 0.0;
    if (!ParseNumber(text, low, high, &parsed) || parsed != std::floor(parsed)) {
        return false;
    }
    *value = static_cast<int>(parsed);
    return true;
}

// "DIR/SPEED": where the wind comes from (degrees true) and its speed (knots).
bool ParseWind(const char* text, FlightOptions* flight) {
    // Splits at the first slash: 270/15 gives 270 degrees and 15 knots. A second slash ends up in
    // the speed part, where ParseNumber refuses it as trailing text.
    const char* slash = std::strchr(text, '/');
    if (slash == nullptr) {
        return false;
    }
    const std::string direction(text, static_cast<std::size_t>(slash - text));
    return ParseNumber(direction.c_str(), 0.0, 360.0, &flight->windFromDegrees) &&
           ParseNumber(slash + 1, 0.0, 100.0, &flight->windKnots);
}

// "HH:MM" or "HH:MM:SS", UTC.
bool ParseTimeOfDay(const char* text, int* seconds) {
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    char extra = 0;
    const int fields = std::sscanf(text, "%2d:%2d:%2d%c", &hours, &minutes, &secs, &extra);
    if (fields != 2 && fields != 3) {
        return false;
    }
    if (fields == 2) {
        secs = 0;
    }
    // Each part is checked by itself, so 24:00 is refused and the result runs from 0 to 86399. For
    // example 13:45:30 becomes 46800 + 2700 + 30 = 49530 seconds.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || secs < 0 || secs > 59) {
        return false;
    }
    *seconds = hours * 3600 + minutes * 60 + secs;
    return true;
}

// Shared by --baud and --input-baud, so the paced line and the real receiver accept the same
// range.
bool ParseBaud(const char* text, int* baud) {
    return ParseWhole(text, 300, 921600, baud);
}

// Checks that need the whole command line.
bool CheckTogether(const SimOptions& options, std::string* error) {
    // Each mode checks only its own needs. The tables of OptionsOf already keep the options of one
    // mode out of another, so nothing here looks for strays.
    switch (options.mode) {
    case SimMode::Fly:
        if (options.route.empty()) {
            *error = "fly needs --route (a route file of the program directory)";
            return false;
        }
        // Against the wind on the approach the ground speed must stay well
        // above 20 knots, below which the system would count the aircraft as
        // landed in the air.
        if (options.flight.windKnots >= std::min(65.0, options.flight.cruiseKnots) - 25.0) {
            *error = "--wind: the wind must stay 25 knots below the approach speed (65 knots, "
                     "or the cruise speed if slower)";
            return false;
        }
        return true;
    case SimMode::Replay:
        if (options.file.empty()) {
            *error = "replay needs the NMEA file to play";
            return false;
        }
        return true;
    case SimMode::Bridge:
        // The input defaults to "-", so the test can only notice an --input that names something
        // else; --input - together with --gpsd passes.
        if (options.gpsd && options.input != "-") {
            *error = "bridge reads either --input or --gpsd, not both";
            return false;
        }
        return true;
    }
    return true;
}

} // namespace

// One literal joined from many pieces, covering render too, although that mode's options are
// parsed by ParseRenderOptions. Defaults are repeated here as plain text, so a changed default in
// SimOptions or a new table entry needs a change here as well.
const char* UsageText() {
    return "Usage: tarnwheel-gps MODE [options]\n"
           "A GPS receiver on a pseudo-terminal for GPS Tarnwheel: it flies a route,\n"
           "replays a recording or passes a real receiver on.\n"
           "\n"
           "Modes:\n"
           "  tarnwheel-gps fly --dir DIR --route B1.txt [options]\n"
           "      fly the route of a program directory: still, taxi, take-off, climb, the legs,\n"
           "      descent, landing, stop\n"
           "      --speed KT         cruise speed (default 100)\n"
           "      --altitude FT      cruise altitude above sea level (default 2500)\n"
           "      --wind DIR/KT      wind from DIR degrees true at KT knots (default none)\n"
           "      --outage S         a GPS outage of S seconds (default none)\n"
           "      --outage-at S      ... beginning S seconds into the flight (default: "
           "mid-cruise)\n"
           "      --outage-silent    ... in which the receiver sends nothing (default: no-fix"
           " sentences)\n"
           "      --time HH:MM[:SS]  UTC time of day at the start (default: now)\n"
           "      --geoid M          geoid separation in metres (default -32)\n"
           "      --still S          stand still S seconds before the taxi (default 20)\n"
           "      --wait-for-reader  ... and before that, until the system reads the line\n"
           "      --hold             after the flight, keep standing and sending until stopped\n"
           "      --out FILE         write the whole flight into FILE at once (no line)\n"
           "  tarnwheel-gps replay FILE|- [--pace-by-second]\n"
           "      play an NMEA recording (a capture, the program's raw-data.txt, or - for\n"
           "      standard input) at the pace of its GGA time fields, or one burst a\n"
           "      second; a file that grows meanwhile is played up to the size it had when\n"
           "      it was opened\n"
           "  tarnwheel-gps render FILE --dir DIR --out FRAMES [--route B1.txt]\n"
           "      draw a recorded flight without a display: the program's own cycle on the data\n"
           "      of DIR, one cycle per 4 seconds of the recording (a raw-data.txt at the pace\n"
           "      it was recorded, the cycles between its records interpolated), a PNG frame of\n"
           "      every cycle in FRAMES, then FRAMES/flight.gif and, with ffmpeg,\n"
           "      FRAMES/flight.mp4; FRAMES may not be a program directory or hold its files\n"
           "      --route FILE       fly with this route of DIR (default: the one of status.txt)\n"
           "      --raw-data         read FILE as the program's raw-data.txt, whatever its name\n"
           "      --receiver-log     read FILE as a receiver's output, whatever its name\n"
           "      --no-animation     frames only\n"
           "      --quiet            print only failures, not the summary\n"
           "  tarnwheel-gps bridge [--input DEVICE|-] [--input-baud N] | --gpsd [HOST[:PORT]]\n"
           "      pass a real receiver on: a device, standard input (the default), or a gpsd\n"
           "      daemon (default localhost:2947); at most one burst a second, the newest GGA\n"
           "      as $GPGGA and the RMC of the same fix as $GPRMC, with fresh checksums\n"
           "common options (fly, replay, bridge):\n"
           "  --link PATH        link the pseudo-terminal there, e.g. COM6 of a program directory\n"
           "  --time-scale K     run K times faster than real time (default 1)\n"
           "  --baud N           pace of the line (default 4800)\n"
           "  --at-once          fly, replay: each second's sentences in one write, as gpsd's\n"
           "                     bridge and USB receivers hand them on, not at the line's pace\n"
           "  --quiet            no line per second\n"
           "  -h, --help         show this text and exit (after any mode too)\n"
           "  --version          show the version and exit\n"
           "A value follows its option as --baud 9600 or --baud=9600; -- ends the options.\n";
}

namespace {

// The options each mode knows; every one knows --help.
std::vector<KnownOption> OptionsOf(SimMode mode) {
    // These options are common to the three modes handled here; the switch adds those of one mode.
    // The table decides whether an option takes a value, so a new option needs an entry here and a
    // branch in ParseOptions.
    std::vector<KnownOption> table = {{"--help", NoValue},
                                      {"--link", NeedsValue},
                                      {"--time-scale", NeedsValue},
                                      {"--baud", NeedsValue},
                                      {"--quiet", NoValue}};
    switch (mode) {
    case SimMode::Fly:
        table.insert(table.end(), {{"--dir", NeedsValue},
                                   {"--route", NeedsValue},
                                   {"--out", NeedsValue},
                                   {"--speed", NeedsValue},
                                   {"--altitude", NeedsValue},
                                   {"--wind", NeedsValue},
                                   {"--outage", NeedsValue},
                                   {"--outage-at", NeedsValue},
                                   {"--outage-silent", NoValue},
                                   {"--time", NeedsValue},
                                   {"--geoid", NeedsValue},
                                   {"--still", NeedsValue},
                                   {"--wait-for-reader", NoValue},
                                   {"--hold", NoValue},
                                   {"--at-once", NoValue}});
        break;
    case SimMode::Replay:
        table.insert(table.end(), {{"--pace-by-second", NoValue}, {"--at-once", NoValue}});
        break;
    case SimMode::Bridge:
        // --gpsd may stand alone, in which case ParseOptions receives an empty text for it and the
        // address parser fills in the default.
        table.insert(
            table.end(),
            {{"--input", NeedsValue}, {"--input-baud", NeedsValue}, {"--gpsd", MayTakeValue}});
        break;
    }
    return table;
}

} // namespace

// The modes are held as KnownOption entries so that NearestOption can search them in the same way
// as option names.
const KnownOption GpsModes[] = {
    {"fly", NoValue}, {"replay", NoValue}, {"render", NoValue}, {"bridge", NoValue}};
const std::size_t GpsModeCount = sizeof GpsModes / sizeof GpsModes[0];

// A word that begins with a dash is taken for a misplaced option and compared with --help and
// --version; other words are compared with the modes. The suggestion is left out when nothing is
// near enough.
std::string UnknownModeMessage(const std::string& mode) {
    if (mode.rfind("-", 0) == 0) {
        const KnownOption top[] = {{"--help", NoValue}, {"--version", NoValue}};
        return UnknownOptionMessage(mode, top, 2);
    }
    const std::string nearest = NearestOption(mode, GpsModes, GpsModeCount);
    return "unknown mode " + mode + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

// Fills options from argv, where argv[1] is the mode and the rest belongs to it. Parsing stops at
// the first error, so after false the fields may be partly set and only error is of use.
bool ParseOptions(int argc, char** argv, SimOptions* options, std::string* error) {
    if (argc < 2) {
        *error = "no mode given (fly, replay, render or bridge)";
        return false;
    }
    // render has no SimMode and no branch here; its command line belongs to ParseRenderOptions.
    const std::string mode = argv[1];
    if (mode == "fly") {
        options->mode = SimMode::Fly;
    } else if (mode == "replay") {
        options->mode = SimMode::Replay;
    } else if (mode == "bridge") {
        options->mode = SimMode::Bridge;
    } else {
        *error = UnknownModeMessage(mode);
        return false;
    }
    // The readers below get a pointer into this vector, so it has to outlive them and must not
    // grow while they are in use.
    const std::vector<KnownOption> table = OptionsOf(options->mode);
    // Help is looked for by a reader of its own before any value is parsed. So fly --help works
    // without --route, since CheckTogether is never reached, and the main reader still starts at
    // the first argument.
    if (OptionReader(argc, argv, 2, table.data(), table.size()).AsksForHelp()) {
        options->help = true;
        return true;
    }
    OptionReader reader(argc, argv, 2, table.data(), table.size());
    for (;;) {
        std::string name;
        std::string text;
        const ArgumentKind kind = reader.Next(&name, &text, error);
        if (kind == ArgumentKind::End) {
            break;
        }
        if (kind == ArgumentKind::Error) {
            return false;
        }
        if (kind == ArgumentKind::Positional) {
            // Only replay takes a positional argument, and only one; a non-empty file marks it as
            // already given.
            if (options->mode == SimMode::Replay && options->file.empty()) {
                options->file = text;
                continue;
            }
            *error = "unexpected argument " + text;
            return false;
        }
        // Points into text, which lasts for this pass of the loop only. Options that keep their
        // text copy the string instead.
        const char* value = text.c_str();
        FlightOptions& flight = options->flight;
        // Flags and plain strings leave ok true; only the parsers can clear it. A name that is in
        // the table but has no branch below would be accepted and ignored without a message.
        bool ok = true;
        // --help was found before the loop.
        if (name == "--quiet") {
            options->quiet = true;
        } else if (name == "--hold") {
            options->hold = true;
        } else if (name == "--wait-for-reader") {
            options->waitForReader = true;
        } else if (name == "--outage-silent") {
            // Changes only the kind of the outage. Its length still comes from --outage, which is
            // 0 by default.
            options->outageKind = OutageKind::Silence;
        } else if (name == "--at-once") {
            options->atOnce = true;
        } else if (name == "--pace-by-second") {
            options->paceBySecond = true;
        } else if (name == "--gpsd") {
            // ParseGpsdAddress writes its own message, so a failure returns at once and does not
            // go through the common one below.
            options->gpsd = true;
            // The address is optional: localhost:2947 without one.
            if (!ParseGpsdAddress(text, &options->gpsdHost, &options->gpsdPort, error)) {
                return false;
            }
        } else if (name == "--link") {
            options->link = text;
        } else if (name == "--time-scale") {
            // The lower bound keeps the scale above zero.
            ok = ParseNumber(value, 0.01, 1000.0, &options->timeScale);
        } else if (name == "--baud") {
            ok = ParseBaud(value, &options->baud);
        } else if (name == "--dir") {
            options->directory = text;
        } else if (name == "--out") {
            options->outFile = text;
        } else if (name == "--route") {
            options->route = text;
        } else if (name == "--speed") {
            ok = ParseNumber(value, 40.0, 400.0, &flight.cruiseKnots);
        } else if (name == "--altitude") {
            ok = ParseNumber(value, 500.0, 20000.0, &flight.cruiseAltitudeFeet);
        } else if (name == "--wind") {
            ok = ParseWind(value, &flight);
        } else if (name == "--outage") {
            ok = ParseWhole(value, 0, 24 * 3600, &options->outageSeconds);
        } else if (name == "--outage-at") {
            // The range begins at 0, so -1 cannot be typed and keeps its meaning of mid-cruise.
            ok = ParseWhole(value, 0, 24 * 3600, &options->outageStart);
        } else if (name == "--still") {
            ok = ParseWhole(value, 0, 3600, &flight.stillSeconds);
        } else if (name == "--time") {
            // A parsed time is never negative, which leaves -1 free to mean the present time.
            ok = ParseTimeOfDay(value, &options->startTimeOfDay);
        } else if (name == "--geoid") {
            ok = ParseNumber(value, -120.0, 120.0, &options->geoidSeparation);
        } else if (name == "--input") {
            options->input = text;
        } else if (name == "--input-baud") {
            ok = ParseBaud(value, &options->inputBaud);
        }
        // One message serves all the range and syntax failures: --speed 10 gives "bad value for
        // --speed: 10".
        if (!ok) {
            *error = "bad value for " + name + ": " + text;
            return false;
        }
    }
    // Runs last because the options may come in any order; --route may stand after --wind.
    return CheckTogether(*options, error);
}
