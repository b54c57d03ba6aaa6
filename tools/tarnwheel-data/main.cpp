// tarnwheel-data: pilots' data in and out of a program directory. It lays
// out a new directory, imports SeeYou CUP waypoints and OpenAir airspace,
// checks the data files as the program will load them, draws them as a map,
// and exports the recorded flights as GPX or IGC, the waypoints and routes
// as GPX and the zones as KML or GeoJSON.
#include "airport_import.h"
#include "directory_check.h"
#include "directory_init.h"
#include "export_command.h"
#include "map_command.h"
#include "option_reader.h"
#include "options.h"
#include "tool_report.h"
#include "waypoint_import.h"
#include "zone_import.h"

#include <clocale>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    DataOptions options;
    std::string error;
    if (!ParseDataOptions(argc, argv, &options, &error)) {
        // One line, as tarnwheel and tarnwheel-gps give it.
        std::fprintf(stderr, "tarnwheel-data: %s%s\n", error.c_str(), TryHelpAfter(error));
        return 2;
    }
    ToolReport report;
    switch (options.command) {
    case DataCommand::Help:
        std::fputs(DataUsageText(), stdout);
        return 0;
    case DataCommand::Version:
        std::printf("tarnwheel-data %s\n", TARNWHEEL_VERSION);
        return 0;
    case DataCommand::Init:
        report = InitDirectory(options.directory, ProgramBesideTool(),
                               CommandsAsCalled(argc > 0 ? argv[0] : nullptr));
        break;
    case DataCommand::ImportCup:
        report = ImportCup(options.import);
        break;
    case DataCommand::ImportAirports:
        report = ImportAirports(options.import);
        break;
    case DataCommand::ImportOpenAir:
        report = ImportOpenAir(options.import);
        break;
    case DataCommand::Check:
        report = CheckDirectory(options.directory);
        break;
    case DataCommand::Export:
        report = ExportDirectory(options);
        break;
    case DataCommand::Map:
        report = MapDirectory(MapOptions{options.directory, options.pngPath, options.route,
                                         options.mapSize > 0 ? options.mapSize : DefaultMapSize});
        break;
    }
    // Data written to standard output keeps it to itself: the report goes
    // to standard error then.
    const bool dataOnStandardOutput = options.gpxPath == "-" || options.waypointsPath == "-";
    PrintReport(report, options.detail, dataOnStandardOutput ? stderr : stdout, stderr);
    return ExitStatusOf(report);
}
