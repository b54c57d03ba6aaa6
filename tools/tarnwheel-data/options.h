// The command line of tarnwheel-data.
#pragma once

#include "import_options.h"

#include <string>

enum class DataCommand {
    Help,
    Version,
    Init,
    ImportCup,
    ImportAirports,
    ImportOpenAir,
    Check,
    Export
};

struct DataOptions {
    DataCommand command = DataCommand::Help;
    std::string directory; // init, check, export; --dir of the importers
    ImportOptions import;  // import-cup, import-airports, import-openair
    std::string gpxPath;   // export --gpx
    std::string igcPath;   // export --igc
    std::string date;      // export --date YYYY-MM-DD; empty: none given
};

// False, with a one-line message in *error, for an unknown subcommand or
// option, a missing or malformed value.
bool ParseDataOptions(int argc, char** argv, DataOptions* options, std::string* error);

const char* DataUsageText();
