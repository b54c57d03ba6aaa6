/*
 * Turns the arguments of a tarnwheel-data run into a DataOptions, or into a one-line message when
 * they make no sense. The first argument picks the subcommand, which picks the table of options
 * that an OptionReader then walks from the second argument on. Each option's value is checked as
 * it comes by the small parsers in the unnamed namespace and stored only once it holds. Rules that
 * span several options, such as where the directory comes from or which outputs go together, wait
 * until the walk is over, since options may come in any order. The usage text at the end is plain
 * text kept by hand beside those tables.
 */
#include "options.h"

#include "text_fields.h"

#include "airport_import.h"
#include "waypoint_choice.h"
#include "zone_export.h"

#include "option_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Latitude comes first, degrees north and east as signed decimals: 46.5,7.25 gives 46.5 and 7.25,
// while 95,7 fails on the latitude limit. The coordinates are written before the range is tested,
// so on false *centre may hold half a result; the caller passes a local one for that reason.
bool ParseCentre(const std::string& text, GeoPoint* centre) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos &&
           ParseWholeNumber(text.substr(0, comma), &centre->latitude) &&
           ParseWholeNumber(text.substr(comma + 1), &centre->longitude) &&
           std::fabs(centre->latitude) <= 90.0 && std::fabs(centre->longitude) <= 180.0;
}

// Feet (9500, 9500ft), or a flight level (FL95, FL095); above 0, for a
// limit at or below the ground would leave out every zone.
bool ParseAltitude(const std::string& text, double* feet) {
    // More than two characters are asked for, so a bare FL is not taken as a level and goes on to
    // the plain number below.
    if (text.size() > 2 && (text[0] == 'F' || text[0] == 'f') &&
        (text[1] == 'L' || text[1] == 'l')) {
        double level = 0.0;
        // The sign is tested here as well as at the end, because this branch returns without
        // reaching the last line.
        if (!ParseWholeNumber(text.substr(2), &level) || level <= 0.0) {
            return false;
        }
        *feet = level * 100.0;
        // A flight level counts hundreds of feet: FL95 and FL095 both read as 95 and give 9500.
        return true;
    }
    std::string number = text;
    // The size test leaves at least one character before the unit, so 9500ft becomes 9500 but a
    // lone ft is not cut down to nothing.
    if (number.size() > 2 &&
        (number.substr(number.size() - 2) == "ft" || number.substr(number.size() - 2) == "FT")) {
        number.resize(number.size() - 2);
    }
    // *feet is written before it is compared with 0, so it may hold a refused value when this
    // returns false.
    return ParseWholeNumber(number, feet) && *feet > 0.0;
}

// Checks the shape YYYY-MM-DD by position, then the ranges of month and day; the year may be any
// four digits.
bool IsDate(const std::string& text) {
    // The length is tested first, which is what makes the fixed indexes here and below valid.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    // The positions of the eight digits; 4 and 7, left out, are the dashes already checked.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    // atoi reports no errors, but both pieces are known to be two digits by now, so 08 simply
    // reads as 8.
    const int month = std::atoi(text.substr(5, 2).c_str());
    const int day = std::atoi(text.substr(8, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Comma-separated names, each known (by isKnown) and given once.
bool ParseNameList(const std::string& text, bool (*isKnown)(const std::string&),
                   std::vector<std::string>* names) {
    // Clearing first makes a repeated --types or --kinds replace the earlier list, where a
    // repeated --route of an import adds to it. After a false return the list may hold the names
    // read before the bad one.
    names->clear();
    std::size_t at = 0;
    // The bound is <= so that the piece after a trailing comma is looked at too: for "a," the
    // second round starts at 2, the size, and hands an empty name to isKnown.
    while (at <= text.size()) {
        // Without a further comma find gives npos, which min turns into the end of the text, so
        // the last name is cut like the others.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string name = text.substr(at, comma - at);
        if (!isKnown(name) || std::find(names->begin(), names->end(), name) != names->end()) {
            return false;
        }
        names->push_back(name);
        // After the last name this is size + 1, which ends the loop.
        at = comma + 1;
    }
    return true;
}

// A group of waypoints --kinds knows.
bool IsKindName(const std::string& name) {
    // GroupOfName needs somewhere to put its answer; just whether the name is known matters here,
    // and the group itself is dropped.
    WaypointGroup group{};
    return GroupOfName(name, &group);
}

// The options each subcommand knows; every one knows --help.
std::vector<KnownOption> OptionsOf(DataCommand command) {
    // These four go to every subcommand; the blocks below add to them. An option added to a table
    // also needs a branch in the loop of ParseDataOptions, or its value is read and dropped.
    std::vector<KnownOption> table = {
        {"--help", NoValue}, {"--dir", NeedsValue}, {"--quiet", NoValue}, {"--verbose", NoValue}};
    // The same three commands make up importing in ParseDataOptions. The two must agree: there it
    // decides whether --route adds to the import's routes or sets the map's single one.
    const bool importing = command == DataCommand::ImportCup ||
                           command == DataCommand::ImportAirports ||
                           command == DataCommand::ImportOpenAir;
    if (importing) {
        // Both spellings of centre are listed as options of their own and meet again in one branch
        // of ParseDataOptions.
        table.insert(table.end(), {{"--centre", NeedsValue},
                                   {"--center", NeedsValue},
                                   {"--radius", NeedsValue},
                                   {"--route", NeedsValue},
                                   {"--corridor", NeedsValue},
                                   {"--dry-run", NoValue}});
    }
    // --runways is optional for import-cup but required by import-airports, which ParseDataOptions
    // checks after the loop.
    if (command == DataCommand::ImportCup || command == DataCommand::ImportAirports) {
        table.insert(table.end(), {{"--runways", NeedsValue}, {"--kinds", NeedsValue}});
    }
    if (command == DataCommand::ImportAirports) {
        table.insert(table.end(), {{"--navaids", NeedsValue}, {"--types", NeedsValue}});
    }
    if (command == DataCommand::ImportOpenAir) {
        table.insert(table.end(), {{"--ground", NeedsValue}, {"--below", NeedsValue}});
    }
    if (command == DataCommand::Export) {
        table.insert(table.end(), {{"--gpx", NeedsValue},
                                   {"--igc", NeedsValue},
                                   {"--date", NeedsValue},
                                   {"--waypoints", NeedsValue},
                                   {"--zones", NeedsValue},
                                   {"--pilot", NeedsValue},
                                   {"--glider-type", NeedsValue},
                                   {"--glider-id", NeedsValue}});
    }
    if (command == DataCommand::Map) {
        // --route appears here and in the import table with different meanings: one route name for
        // a map, a list that grows for an import.
        table.insert(table.end(),
                     {{"--png", NeedsValue}, {"--route", NeedsValue}, {"--size", NeedsValue}});
    }
    return table;
}

// Ties the word typed on the command line to its command.
struct NamedCommand {
    const char* name;
    DataCommand command;
};

// Serves both the lookup and the suggestion for a mistyped word. Help and Version are not here,
// for they are dealt with before the table is searched.
constexpr NamedCommand Subcommands[] = {
    {"init", DataCommand::Init},
    {"import-cup", DataCommand::ImportCup},
    {"import-airports", DataCommand::ImportAirports},
    {"import-openair", DataCommand::ImportOpenAir},
    {"check", DataCommand::Check},
    {"export", DataCommand::Export},
    {"map", DataCommand::Map},
};

} // namespace

// Expects a freshly made DataOptions: inputs and routes are appended to, and options not given
// keep the defaults of the struct. On false, *options may be partly filled and should not be used;
// the reason is in *error.
bool ParseDataOptions(int argc, char** argv, DataOptions* options, std::string* error) {
    // argv[0] is the program, so the subcommand is argv[1] and its own arguments start at 2.
    if (argc < 2) {
        *error = "no subcommand given (tarnwheel-data --help lists them)";
        return false;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help" || command == "--version") {
        options->command = command == "--version" ? DataCommand::Version : DataCommand::Help;
        // Help and version stand alone; "--version x" is refused, not answered with x ignored.
        if (argc > 2) {
            *error = (command == "--version" ? "--version" : "--help") +
                     std::string(" takes no arguments");
            return false;
        }
        return true;
    }
    bool known = false;
    std::vector<KnownOption> names;
    // Runs through the whole table even after a match, since it also gathers the names that
    // NearestOption chooses from when nothing matches.
    for (const NamedCommand& named : Subcommands) {
        names.push_back({named.name, NoValue});
        if (command == named.name) {
            options->command = named.command;
            known = true;
        }
    }
    if (!known) {
        // rfind from position 0 tests whether the word starts with a dash. Such a word is compared
        // with the two options valid in place of a subcommand, not with the subcommand names.
        if (command.rfind("-", 0) == 0) {
            const KnownOption top[] = {{"--help", NoValue}, {"--version", NoValue}};
            *error = UnknownOptionMessage(command, top, 2);
            return false;
        }
        // An empty answer means no name is near enough, and the message then goes without its "did
        // you mean" part.
        const std::string nearest = NearestOption(command, names.data(), names.size());
        *error = "unknown subcommand " + command +
                 (nearest.empty() ? "" : "; did you mean " + nearest + "?");
        return false;
    }
    const bool importing = options->command == DataCommand::ImportCup ||
                           options->command == DataCommand::ImportAirports ||
                           options->command == DataCommand::ImportOpenAir;
    const bool airports = options->command == DataCommand::ImportAirports;
    // Must outlive both readers below, which are given a pointer into it.
    const std::vector<KnownOption> table = OptionsOf(options->command);
    // Help is looked for before any value is judged, so a bad --size elsewhere on the line does
    // not hide it. The subcommand is overwritten and the checks after the loop are skipped.
    if (OptionReader(argc, argv, 2, table.data(), table.size()).AsksForHelp()) {
        options->command = DataCommand::Help;
        return true;
    }
    // A second reader, starting again at argument 2, does the real walk.
    OptionReader reader(argc, argv, 2, table.data(), table.size());
    // An empty string in positional or directory stands for not given yet, in the loop and in the
    // checks after it.
    std::string positional;
    std::string directory;
    for (;;) {
        std::string argument;
        std::string value;
        const ArgumentKind kind = reader.Next(&argument, &value, error);
        if (kind == ArgumentKind::End) {
            break;
        }
        // Next was handed error, so no message is added here.
        if (kind == ArgumentKind::Error) {
            return false;
        }
        if (kind == ArgumentKind::Positional) {
            // The first plain argument is the file of an import or the directory of the other
            // subcommands; which one is settled after the loop. It is also put among the inputs,
            // which matter just to the imports.
            if (positional.empty()) {
                positional = value;
                options->import.inputs.push_back(value);
            } else if (options->command == DataCommand::ImportOpenAir) {
                // import-openair takes any number of files, so a further plain argument is one
                // more file and its directory has to come by --dir.
                options->import.inputs.push_back(value);
            } else if (importing && directory.empty()) {
                // import-cup FILE DIR and import-airports FILE DIR: one file,
                // so a second argument can only be the directory.
                directory = value;
            } else {
                *error = "unexpected argument " + value;
                return false;
            }
            continue;
        }
        // With both given, the later one wins.
        if (argument == "--quiet" || argument == "--verbose") {
            options->detail = argument == "--quiet" ? ReportDetail::Quiet : ReportDetail::Verbose;
            continue;
        }
        if (argument == "--dir") {
            // Also catches a directory given after the file: import-cup a.cup D --dir E stops
            // here. In the other order, --dir E and then D, D is refused above as an unexpected
            // argument.
            if (!directory.empty()) {
                *error = "the directory is given twice: " + directory + " and " + value;
                return false;
            }
            // An empty directory would look like none given in the later checks, so it is refused
            // while the cause can still be named.
            if (value.empty()) {
                *error = "--dir needs a directory";
                return false;
            }
            directory = value;
        } else if (argument == "--dry-run") {
            options->import.dryRun = true;
        } else if (argument == "--centre" || argument == "--center") {
            GeoPoint centre{};
            if (!ParseCentre(value, &centre)) {
                *error = argument + ": LAT,LON in decimal degrees, for example 46.5,7.25";
                return false;
            }
            options->import.centre = centre;
        } else if (argument == "--radius") {
            double radius = 0.0;
            // 0 is refused here, while --corridor accepts it.
            if (!ParseWholeNumber(value, &radius) || radius <= 0.0) {
                *error = "--radius: a distance in nautical miles above 0";
                return false;
            }
            options->import.radiusNm = radius;
        } else if (argument == "--runways") {
            options->import.runways = value;
        } else if (argument == "--navaids") {
            options->import.navaids = value;
        } else if (argument == "--types") {
            if (!ParseNameList(value, IsAirportType, &options->import.airportTypes)) {
                *error = "--types: a list of small_airport, medium_airport, large_airport, "
                         "heliport, seaplane_base, balloonport, for example "
                         "small_airport,heliport";
                return false;
            }
        } else if (argument == "--ground") {
            // Without a comma this is npos, and substr(0, npos) below is the whole value.
            const std::size_t comma = value.find(',');
            double low = 0.0;
            double high = 0.0;
            if (!ParseWholeNumber(value.substr(0, comma), &low) ||
                (comma != std::string::npos &&
                 (!ParseWholeNumber(value.substr(comma + 1), &high) || high < low))) {
                *error = "--ground: LOW[,HIGH], the lowest and highest ground elevation in feet";
                return false;
            }
            options->import.groundLowFeet = low;
            // A single number serves as both ends: 500 gives 500 and 500, while 500,3000 gives 500
            // and 3000. 3000,500 was refused above because high is below low.
            options->import.groundHighFeet = comma != std::string::npos ? high : low;
        } else if (argument == "--kinds") {
            if (!ParseNameList(value, IsKindName, &options->import.kinds)) {
                *error = "--kinds: a list of landable, turnpoints, navaids, for example "
                         "landable,navaids";
                return false;
            }
        } else if (importing && argument == "--route") {
            // Each --route adds one more. The test for importing in this branch leaves the option
            // of the same name to the map branch further down.
            options->import.routes.push_back(value);
        } else if (argument == "--corridor") {
            double corridor = 0.0;
            if (!ParseWholeNumber(value, &corridor) || corridor < 0.0) {
                *error = "--corridor: a distance in nautical miles, 0 or more";
                return false;
            }
            options->import.corridorNm = corridor;
        } else if (argument == "--below") {
            double below = 0.0;
            if (!ParseAltitude(value, &below)) {
                *error = "--below: an altitude in feet or a flight level, for example 9500 or FL95";
                return false;
            }
            options->import.belowFeet = below;
        } else if (argument == "--gpx") {
            options->gpxPath = value;
        } else if (argument == "--igc") {
            options->igcPath = value;
        } else if (argument == "--date") {
            if (!IsDate(value)) {
                *error = "--date: YYYY-MM-DD, for example 2026-12-22";
                return false;
            }
            options->date = value;
        } else if (argument == "--waypoints" || argument == "--zones") {
            (argument == "--waypoints" ? options->waypointsPath : options->zonesPath) = value;
        } else if (argument == "--pilot" || argument == "--glider-type" ||
                   argument == "--glider-id") {
            std::string why;
            // The reason is worded to follow "the value" in the message, so IsIgcHeaderValue and
            // this text have to fit together.
            if (!IsIgcHeaderValue(value, &why)) {
                *error = argument + ": the value " + why;
                return false;
            }
            (argument == "--pilot"         ? options->igcHeader.pilot
             : argument == "--glider-type" ? options->igcHeader.gliderType
                                           : options->igcHeader.gliderId) = value;
        } else if (argument == "--png") {
            options->pngPath = value;
        } else if (argument == "--route") {
            // A slash would make it a path, and what is wanted is the name of a file within the
            // map's directory.
            if (value.find('/') != std::string::npos) {
                *error = "--route: the name of a route file in the directory, for example B1.txt";
                return false;
            }
            options->route = value;
        } else if (argument == "--size") {
            double size = 0.0;
            // ParseWholeNumber takes fractions too, as --centre relies on, so the floor comparison
            // is what refuses 800.5. Both 200 and 8000 are allowed.
            if (!ParseWholeNumber(value, &size) || size < 200 || size > 8000 ||
                size != std::floor(size)) {
                *error = "--size: the longer side in pixels, a whole number from 200 to 8000";
                return false;
            }
            // The cast loses nothing, the value being whole and at most 8000. mapSize stays 0 when
            // the option is not given, which stands for the default.
            options->mapSize = static_cast<int>(size);
        }
    }
    // For the subcommands that are not imports, --dir D and a plain D mean the same. Moving it
    // into positional lets the checks below deal with one variable; having both is an error even
    // when they are equal.
    if (!importing && positional.empty() && !directory.empty()) {
        positional = directory;
    } else if (!importing && !directory.empty()) {
        *error = "the directory is given twice: " + positional + " and --dir " + directory;
        return false;
    }
    if (positional.empty()) {
        *error = command + (importing ? " needs the file to import" : " needs a directory");
        return false;
    }
    if (importing) {
        // Counts the dashes over all inputs, adding 1 for each of the other two files that is a
        // dash. import-airports - --runways - comes to 2 and is refused, as the first reader would
        // use up the stream.
        if (std::count(options->import.inputs.begin(), options->import.inputs.end(), "-") +
                (options->import.runways == "-") + (options->import.navaids == "-") >
            1) {
            *error = "standard input (-) can be read only once";
            return false;
        }
        // The first file alone; inputs holds it too, followed by the others of import-openair.
        options->import.input = positional;
        if (airports && options->import.runways.empty()) {
            *error = "import-airports needs --runways runways.csv, the runways of the airports";
            return false;
        }
        // Imports get their directory here, and options->directory stays empty for them.
        options->import.directory = directory;
        if (options->import.directory.empty()) {
            *error = command + (options->command == DataCommand::ImportOpenAir
                                    ? " needs --dir DIR, the program directory to write into"
                                    : " needs the program directory to write into, as --dir DIR "
                                      "or after the file");
            return false;
        }
    } else {
        options->directory = positional;
    }
    if (options->command == DataCommand::Export) {
        // The flights go out in one format per run; --waypoints and --zones may accompany either.
        if (!options->gpxPath.empty() && !options->igcPath.empty()) {
            *error = "export takes one of --gpx OUT.gpx or --igc OUT.igc for the flights";
            return false;
        }
        // At least one output is needed, so export DIR with just a --date or a --pilot is refused.
        if (options->gpxPath.empty() && options->igcPath.empty() &&
            options->waypointsPath.empty() && options->zonesPath.empty()) {
            *error = "export needs --gpx OUT.gpx or --igc OUT.igc (the flights), --waypoints "
                     "OUT.gpx or --zones OUT.kml|OUT.geojson";
            return false;
        }
        // Several flights make several files, which a single stream cannot keep apart.
        if (options->igcPath == "-") {
            *error = "--igc: a file name (one file for each flight), not -";
            return false;
        }
        // Two GPX documents written one after the other into a single stream would not be valid
        // XML.
        if (options->gpxPath == "-" && options->waypointsPath == "-") {
            *error = "one of --gpx and --waypoints can go to standard output (-), not both";
            return false;
        }
        if (!options->zonesPath.empty() && !IsZoneExportName(options->zonesPath)) {
            *error = "--zones: a file named .kml or .geojson, which says the format";
            return false;
        }
    }
    // A map has no default output file, so the picture's name must be given; --route and --size
    // may be left out.
    if (options->command == DataCommand::Map && options->pngPath.empty()) {
        *error = "map needs --png OUT.png, the picture to write";
        return false;
    }
    return true;
}

// One string literal joined from its lines, so the pointer stays valid for the whole run and must
// not be freed. Nothing links it to OptionsOf or to the limits tested above; a changed option or
// default has to be changed here as well.
const char* DataUsageText() {
    return "Usage: tarnwheel-data SUBCOMMAND ...\n"
           "Pilots' data in and out of a GPS Tarnwheel program directory.\n"
           "\n"
           "  tarnwheel-data init DIR\n"
           "      a new program directory: port.txt (COM6, 4800 baud, 8N1), waypoints.txt\n"
           "      and zones.txt explaining their formats, and the link tarnwheel to the\n"
           "      program; refuses to overwrite anything\n"
           "  tarnwheel-data import-cup FILE.cup --dir DIR [--runways runways.csv]\n"
           "                [--route B1.txt]... [--centre LAT,LON] [--radius NM]\n"
           "                [--kinds landable,turnpoints,navaids]\n"
           "      SeeYou CUP waypoints into DIR/waypoints.txt; airfields take their runway\n"
           "      ends from OurAirports' runways.csv where it has them surveyed\n"
           "  tarnwheel-data import-airports airports.csv --runways runways.csv\n"
           "                [--navaids navaids.csv] [--types TYPE,...] --dir DIR\n"
           "                [--route B1.txt]... [--centre LAT,LON] [--radius NM]\n"
           "                [--kinds landable,navaids]\n"
           "      OurAirports' airports (small, medium and large unless --types names\n"
           "      others: heliport, seaplane_base, balloonport) and radio beacons into\n"
           "      DIR/waypoints.txt\n"
           "      Both keep every waypoint a route file of DIR names, your own lines and\n"
           "      edits, and what other sources wrote (DIR/sources.txt remembers whose\n"
           "      each line is); exit 1 when a route no longer holds after the import\n"
           "  tarnwheel-data import-openair FILE... --dir DIR [--route B1.txt]...\n"
           "                [--centre LAT,LON] [--radius NM] [--corridor NM] [--below ALT]\n"
           "                [--ground LOW[,HIGH]]\n"
           "      OpenAir airspace into DIR/zones.txt, the zones nearest the routes (every\n"
           "      B*.txt of DIR unless --route is given) first; zones the same in several\n"
           "      files written once; outlines laid around the true boundary; an AGL floor\n"
           "      placed above LOW, an AGL ceiling above HIGH (default 0 and the highest\n"
           "      airfield or obstacle of DIR/waypoints.txt; with none there, AGL ceilings\n"
           "      unlimited); --below leaves out zones whose floor is at or above ALT\n"
           "      (feet or FL95); exit 1 when a zone within --corridor NM (default 20) of\n"
           "      a route does not fit; your own zones and edits, and what other files\n"
           "      wrote, stay (DIR/sources.txt)\n"
           "  tarnwheel-data check DIR\n"
           "      reports, with file and line, what would load differently from how it\n"
           "      reads; exit 0 when clean, 1 otherwise\n"
           "  tarnwheel-data export DIR [--gpx OUT.gpx | --igc OUT.igc] [--date YYYY-MM-DD]\n"
           "                [--waypoints OUT.gpx] [--zones OUT.kml | OUT.geojson]\n"
           "                [--pilot NAME] [--glider-type TYPE] [--glider-id REG]\n"
           "      the flights recorded in DIR/raw-data.txt as a GPX track or IGC file\n"
           "      (the IGC header names the pilot and glider given, else those of\n"
           "      DIR/pilot.txt: lines pilot = NAME, glider-type = TYPE, glider-id = REG);\n"
           "      the waypoints and routes as GPX, the zones as KML or GeoJSON\n"
           "  tarnwheel-data map DIR --png OUT.png [--route B1.txt] [--size PX]\n"
           "      a picture of what the program will load: north up with a scale bar,\n"
           "      zones by class with their limits, waypoints, runways and every route;\n"
           "      --route centres it on that route, --size sets the longer side (1600)\n"
           "  tarnwheel-data --help | --version\n"
           "\n"
           "Every subcommand takes -h or --help; a value follows its option as --dir DIR\n"
           "or --dir=DIR; -- ends the options, for arguments that start with a dash.\n"
           "DIR is also --dir DIR; import-cup\n"
           "and import-airports take it after the file too (import-cup FILE DIR).\n"
           "FILE - reads standard input, --gpx - and --waypoints - write standard\n"
           "output (the report then goes to standard error). --center is --centre.\n"
           "--dry-run on an import prints its summary and writes nothing.\n"
           "Every subcommand prints a short summary; --verbose adds each change made\n"
           "to an entry, --quiet prints only warnings and errors (to standard error).\n"
           "\n"
           "Distances are measured to the routes (every B*.txt of DIR unless --route is\n"
           "given), else to --centre, which defaults to the middle of DIR/waypoints.txt,\n"
           "else of the file's points; the importers keep the nearest entries when the\n"
           "files hold more than the program does, and --radius leaves out what lies\n"
           "beyond it.\n"
           "Exit status: 0 done, 1 the job could not be done (or check found faults),\n"
           "2 a wrong command line, or a file that is not what the command reads (a\n"
           "directory, a compressed file, binary data, a file that cannot be read).\n";
}
