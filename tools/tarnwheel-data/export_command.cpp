/*
 * Runs the data export and the flight export over one shared set of staged files, each when a path
 * for it was given, and commits the set at the end if both went well.
 */
#include "export_command.h"

#include "data_export.h"
#include "flight_export.h"
#include "staged_files.h"

ToolReport ExportDirectory(const DataOptions& options) {
    StagedFiles files;
    ToolReport report;
    if (!options.waypointsPath.empty() || !options.zonesPath.empty()) {
        report = ExportDirectoryData(options.directory, options.waypointsPath, options.zonesPath,
                                     &files);
    }
    // A failed first export skips the flights, so its error stays in the report.
    if (report.ok && (!options.gpxPath.empty() || !options.igcPath.empty())) {
        ExportOptions exportOptions{options.directory, options.gpxPath, options.igcPath,
                                    options.date, options.igcHeader};
        const ToolReport flights = ExportFlights(exportOptions, &files);
        // These three can be overwritten because the report was still good here; the lists below
        // are appended to keep the first export's lines.
        report.ok = flights.ok;
        report.error = flights.error;
        report.refused = flights.refused;
        report.summaries.insert(report.summaries.end(), flights.summaries.begin(),
                                flights.summaries.end());
        report.changes.insert(report.changes.end(), flights.changes.begin(), flights.changes.end());
        report.warnings.insert(report.warnings.end(), flights.warnings.begin(),
                               flights.warnings.end());
    }
    // The files are abandoned with the set when the run failed.
    if (report.ok && !files.CommitAll(&report.error)) {
        report.ok = false;
    }
    return report;
}
