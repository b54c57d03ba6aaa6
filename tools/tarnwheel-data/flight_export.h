// export: the flights of a program directory's raw-data.txt into a GPX
// file (one track per flight) or IGC files (one per flight).
#pragma once

#include "igc_header.h"
#include "staged_files.h"
#include "tool_report.h"

#include <string>

struct ExportOptions {
    std::string directory;
    std::string gpxPath; // one of the two
    std::string igcPath;
    std::string date; // YYYY-MM-DD; used when raw-data.txt holds no RMC date
    IgcHeader header; // given on the command line; pilot.txt fills the rest
};

// The IGC file of flight k (from 0): the path given for the first, then
// "-2", "-3", ... before the extension.
std::string IgcPathOfFlight(const std::string& path, std::size_t k);

// The files are staged in *files, written as the recording is read: the run
// that holds them commits them.
ToolReport ExportFlights(const ExportOptions& options, StagedFiles* files);

// The flights alone as one run: every file in place when it succeeded,
// none when it failed.
ToolReport ExportFlights(const ExportOptions& options);
