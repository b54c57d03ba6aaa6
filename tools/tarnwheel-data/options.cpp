#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool ParseDouble(const std::string& text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(*value);
}

bool ParseCentre(const std::string& text, GeoPoint* centre) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseDouble(text.substr(0, comma), &centre->latitude) &&
           ParseDouble(text.substr(comma + 1), &centre->longitude) &&
           std::fabs(centre->latitude) <= 90.0 && std::fabs(centre->longitude) <= 180.0;
}

bool IsDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const int month = std::atoi(text.substr(5, 2).c_str());
    const int day = std::atoi(text.substr(8, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

bool ParseDataOptions(int argc, char** argv, DataOptions* options, std::string* error) {
    if (argc < 2) {
        *error = "no subcommand given (tarnwheel-data --help lists them)";
        return false;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        options->command = DataCommand::Help;
        if (argc > 2) {
            *error = "--help takes no arguments";
            return false;
        }
        return true;
    }
    if (command == "--version") {
        options->command = DataCommand::Version;
        if (argc > 2) {
            *error = "--version takes no arguments";
            return false;
        }
        return true;
    }
    if (command == "init") {
        options->command = DataCommand::Init;
    } else if (command == "import-cup") {
        options->command = DataCommand::ImportCup;
    } else if (command == "import-openair") {
        options->command = DataCommand::ImportOpenAir;
    } else if (command == "check") {
        options->command = DataCommand::Check;
    } else if (command == "export") {
        options->command = DataCommand::Export;
    } else {
        *error = "unknown subcommand " + command;
        return false;
    }
    const bool importing = options->command == DataCommand::ImportCup ||
                           options->command == DataCommand::ImportOpenAir;
    std::string positional;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : "";
        auto needValue = [&]() {
            if (!hasValue) {
                *error = argument + " needs a value";
                return false;
            }
            ++i;
            return true;
        };
        if (importing && argument == "--dir") {
            if (!needValue()) {
                return false;
            }
            options->import.directory = value;
        } else if (importing && argument == "--centre") {
            GeoPoint centre{};
            if (!needValue()) {
                return false;
            }
            if (!ParseCentre(value, &centre)) {
                *error = "--centre: LAT,LON in decimal degrees, for example 46.5,7.25";
                return false;
            }
            options->import.centre = centre;
        } else if (importing && argument == "--radius") {
            double radius = 0.0;
            if (!needValue()) {
                return false;
            }
            if (!ParseDouble(value, &radius) || radius <= 0.0) {
                *error = "--radius: a distance in nautical miles above 0";
                return false;
            }
            options->import.radiusNm = radius;
        } else if (options->command == DataCommand::ImportOpenAir && argument == "--ground") {
            double ground = 0.0;
            if (!needValue()) {
                return false;
            }
            if (!ParseDouble(value, &ground)) {
                *error = "--ground: the ground elevation in feet";
                return false;
            }
            options->import.groundFeet = ground;
        } else if (options->command == DataCommand::Export && argument == "--gpx") {
            if (!needValue()) {
                return false;
            }
            options->gpxPath = value;
        } else if (options->command == DataCommand::Export && argument == "--igc") {
            if (!needValue()) {
                return false;
            }
            options->igcPath = value;
        } else if (options->command == DataCommand::Export && argument == "--date") {
            if (!needValue()) {
                return false;
            }
            if (!IsDate(value)) {
                *error = "--date: YYYY-MM-DD, for example 2026-12-22";
                return false;
            }
            options->date = value;
        } else if (argument.rfind("-", 0) == 0 && argument != "-") {
            *error = "unknown option " + argument + " for " + command;
            return false;
        } else if (positional.empty()) {
            positional = argument;
        } else {
            *error = "unexpected argument " + argument;
            return false;
        }
    }
    if (positional.empty()) {
        *error = command + (importing ? " needs the file to import" : " needs a directory");
        return false;
    }
    if (importing) {
        options->import.input = positional;
        if (options->import.directory.empty()) {
            *error = command + " needs --dir DIR, the program directory to write into";
            return false;
        }
    } else {
        options->directory = positional;
    }
    if (options->command == DataCommand::Export &&
        options->gpxPath.empty() == options->igcPath.empty()) {
        *error = "export needs one of --gpx OUT.gpx or --igc OUT.igc";
        return false;
    }
    return true;
}

const char* DataUsageText() {
    return "Usage: tarnwheel-data SUBCOMMAND ...\n"
           "Pilots' data in and out of a GPS Tarnwheel program directory.\n"
           "\n"
           "  tarnwheel-data init DIR\n"
           "      a new program directory: port.txt (COM6, 4800 baud, 8N1), waypoints.txt\n"
           "      and zones.txt explaining their formats, and the link tarnwheel to the\n"
           "      program; refuses to overwrite anything\n"
           "  tarnwheel-data import-cup FILE.cup --dir DIR [--centre LAT,LON] [--radius NM]\n"
           "      SeeYou CUP waypoints into DIR/waypoints.txt\n"
           "  tarnwheel-data import-openair FILE --dir DIR [--centre LAT,LON] [--radius NM]\n"
           "                [--ground FT]\n"
           "      OpenAir airspace into DIR/zones.txt; AGL limits are taken as feet above\n"
           "      the ground elevation FT (default 0)\n"
           "  tarnwheel-data check DIR\n"
           "      reports, with file and line, what would load differently from how it\n"
           "      reads; exit 0 when clean, 1 otherwise\n"
           "  tarnwheel-data export DIR --gpx OUT.gpx | --igc OUT.igc [--date YYYY-MM-DD]\n"
           "      the flights recorded in DIR/raw-data.txt as a GPX track or IGC file\n"
           "  tarnwheel-data --help | --version\n"
           "\n"
           "--centre defaults to the middle of the file's points; the importers keep the\n"
           "entries nearest to it when the file holds more than the program does.\n"
           "Exit status: 0 done, 1 the job could not be done (or check found faults),\n"
           "2 a wrong command line, or a file that is not what the command reads (a\n"
           "directory, a compressed file, binary data, a file that cannot be read).\n";
}
