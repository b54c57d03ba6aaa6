// The command line of tarnwheel-data.
#pragma once

#include "igc_header.h"
#include "import_options.h"
#include "tool_report.h"

#include <string>

enum class DataCommand {
    Help,
    Version,
    Init,
    ImportCup,
    ImportAirports,
    ImportOpenAir,
    Check,
    Export,
    Map
};

struct DataOptions {
    DataCommand command = DataCommand::Help;
    std::string directory;                       // init, check, export, map; --dir of the importers
    ImportOptions import;                        // import-cup, import-airports, import-openair
    std::string gpxPath;                         // export --gpx
    std::string igcPath;                         // export --igc
    std::string date;                            // export --date YYYY-MM-DD; empty: none given
    std::string waypointsPath;                   // export --waypoints OUT.gpx
    std::string zonesPath;                       // export --zones OUT.kml or OUT.geojson
    std::string pngPath;                         // map --png OUT.png
    std::string route;                           // map --route B1.txt
    int mapSize = 0;                             // map --size PX; 0: the default
    IgcHeader igcHeader;                         // export --pilot, --glider-type, --glider-id
    ReportDetail detail = ReportDetail::Summary; // --quiet, --verbose
};

// False, with a one-line message in *error, for an unknown subcommand or
// option, a missing or malformed value.
bool ParseDataOptions(int argc, char** argv, DataOptions* options, std::string* error);

const char* DataUsageText();
