#include "flight_export.h"

#include "flight_record.h"
#include "gpx_writer.h"
#include "igc_writer.h"
#include "program_files.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

std::string IgcPathOfFlight(const std::string& path, std::size_t k) {
    if (k == 0) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = path.size();
    }
    return path.substr(0, dot) + "-" + std::to_string(k + 1) + path.substr(dot);
}

ToolReport ExportFlights(const ExportOptions& options) {
    ToolReport report;
    const std::string rawPath = JoinPath(options.directory, "raw-data.txt");
    std::string raw;
    struct stat info {};
    if (stat(rawPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !ReadWholeFile(rawPath, &raw)) {
        report.ok = false;
        report.error = "cannot read " + rawPath + ": no flight recorded there";
        return report;
    }
    std::string logbookText;
    ReadWholeFile(JoinPath(options.directory, "logbook.txt"), &logbookText);
    std::optional<long long> given;
    if (!options.date.empty()) {
        long long day = 0;
        if (!DayOfDate(options.date, &day)) {
            report.ok = false;
            report.error = "--date: YYYY-MM-DD";
            return report;
        }
        given = day;
    }
    const FlightLog log = BuildFlights(ReadNmeaEvents(raw), ReadLogbook(logbookText), given,
                                       static_cast<long long>(info.st_mtime) / 86400);
    std::size_t positions = 0;
    for (const auto& flight : log.flights) {
        positions += flight.size();
    }
    if (positions == 0) {
        report.ok = false;
        report.error = rawPath + " holds no intact GGA position";
        return report;
    }
    std::string dated;
    switch (log.source) {
    case DateSource::Rmc:
        dated = "dated by its $GPRMC sentences";
        break;
    case DateSource::Given:
        dated = "dated " + log.firstDate + " as given by --date";
        break;
    case DateSource::FileTime:
        dated = "dated " + log.firstDate +
                " from the file's modification time (no $GPRMC date in it; give --date to "
                "change it)";
        break;
    }
    report.summaries.push_back(rawPath + ": " + std::to_string(positions) + " positions in " +
                               std::to_string(log.flights.size()) + " flights from " +
                               log.firstDate + ", " + dated);
    if (!options.gpxPath.empty()) {
        if (!ReplaceFile(options.gpxPath, GpxOfFlights(log.flights), &report.error)) {
            report.ok = false;
            return report;
        }
        report.summaries.push_back(options.gpxPath + ": " + std::to_string(log.flights.size()) +
                                   " tracks, " + std::to_string(positions) + " points");
        return report;
    }
    IgcHeader file;
    if (!ReadIgcHeaderFile(options.directory, &file, &report.error)) {
        report.ok = false;
        return report;
    }
    const IgcHeader header = MergedIgcHeader(options.header, file);
    for (const std::string* value : {&header.pilot, &header.gliderType, &header.gliderId}) {
        std::string why;
        if (!IsIgcHeaderValue(*value, &why)) {
            report.ok = false;
            report.error = "IGC header value " + why;
            return report;
        }
    }
    for (std::size_t k = 0; k < log.flights.size(); ++k) {
        const std::string path = IgcPathOfFlight(options.igcPath, k);
        if (!ReplaceFile(path, IgcOfFlight(log.flights[k], header), &report.error)) {
            report.ok = false;
            return report;
        }
        report.summaries.push_back(path + ": flight " + std::to_string(k + 1) + ", " +
                                   std::to_string(log.flights[k].size()) + " positions");
    }
    auto named = [](const char* what, const std::string& value) {
        return std::string(what) + (value.empty() ? " not given" : " " + value);
    };
    report.summaries.push_back(
        "IGC header: " + named("pilot", header.pilot) + ", " +
        named("glider type", header.gliderType) + ", " + named("glider id", header.gliderId) +
        (header.pilot.empty() || header.gliderType.empty() || header.gliderId.empty()
             ? " (--pilot, --glider-type, --glider-id or " + std::string(IgcHeaderFileName) +
                   " set them)"
             : ""));
    return report;
}
