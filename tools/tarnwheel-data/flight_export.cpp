#include "flight_export.h"

#include "flight_record.h"
#include "gpx_writer.h"
#include "igc_writer.h"
#include "program_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// The names of the files a program directory holds for the program: its
// data files, their backups, the recordings, the links to the programs and
// the ports.
bool IsOwnFileName(const std::string& name) {
    static const char* const own[] = {"port.txt",    "waypoints.txt", "zones.txt", "status.txt",
                                      "logbook.txt", "raw-data.txt",  "tarnwheel", "tarnwheel-gps"};
    std::string base = name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".bak") == 0) {
        base.resize(base.size() - 4);
    }
    for (const char* file : own) {
        if (base == file) {
            return true;
        }
    }
    const bool route =
        base.size() >= 5 && base[0] == 'B' && base.compare(base.size() - 4, 4, ".txt") == 0;
    const bool port =
        base.size() == 4 && base.compare(0, 3, "COM") == 0 && base[3] >= '0' && base[3] <= '9';
    return route || port;
}

// Whether writing path would replace one of the program directory's own
// files: a name of its own in it, or the same file under another name.
bool IsOwnFile(const std::string& directory, const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) {
        return false;
    }
    const std::string home = resolved;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (realpath(parent.c_str(), resolved) != nullptr && home == resolved && IsOwnFileName(name)) {
        return true;
    }
    struct stat output {};
    if (stat(path.c_str(), &output) != 0) {
        return false;
    }
    bool same = false;
    if (DIR* listing = opendir(home.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            struct stat own {};
            same = same || (IsOwnFileName(entry->d_name) &&
                            stat(JoinPath(home, entry->d_name).c_str(), &own) == 0 &&
                            own.st_dev == output.st_dev && own.st_ino == output.st_ino);
        }
        closedir(listing);
    }
    return same;
}

} // namespace

ToolReport ExportFlights(const ExportOptions& options) {
    ToolReport report;
    const std::string output = options.gpxPath.empty() ? options.igcPath : options.gpxPath;
    if (IsOwnFile(options.directory, output)) {
        report.ok = false;
        report.refused = true;
        report.error =
            output + ": one of the program directory's own files; export into " + "another name";
        return report;
    }
    const std::string rawPath = JoinPath(options.directory, "raw-data.txt");
    struct stat info {};
    if (stat(rawPath.c_str(), &info) != 0) {
        report.ok = false;
        report.error = "cannot read " + rawPath + ": no flight recorded there";
        return report;
    }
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
    InputLines raw;
    if (!raw.Open(rawPath, "a recording", InputContent::Recording, &report.error)) {
        report.ok = false;
        report.refused = true;
        return report;
    }
    const std::vector<NmeaEvent> events = ReadNmeaEvents(raw);
    std::vector<LogbookEvent> logbook;
    InputLines logbookLines;
    const std::string logbookPath = JoinPath(options.directory, "logbook.txt");
    std::string logbookError;
    if (access(logbookPath.c_str(), F_OK) == 0 &&
        logbookLines.Open(logbookPath, "a logbook", InputContent::Recording, &logbookError)) {
        logbook = ReadLogbook(logbookLines);
    }
    for (const InputLines* lines : {&raw, &logbookLines}) {
        if (lines->Failed()) {
            report.ok = false;
            report.refused = true;
            report.error = lines->Error();
            return report;
        }
        for (const std::string& problem : lines->Problems()) {
            report.changes.push_back((lines == &raw ? rawPath : logbookPath) + " " + problem);
        }
    }
    if (!logbookError.empty()) {
        report.ok = false;
        report.refused = true;
        report.error = logbookError;
        return report;
    }
    const FlightLog log =
        BuildFlights(events, logbook, given, static_cast<long long>(info.st_mtime) / 86400);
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
    for (std::size_t k = 1; k < log.flights.size(); ++k) {
        const std::string path = IgcPathOfFlight(options.igcPath, k);
        if (IsOwnFile(options.directory, path)) {
            report.ok = false;
            report.refused = true;
            report.error =
                path + ": one of the program directory's own files; export into " + "another name";
            return report;
        }
    }
    for (std::size_t k = 0; k < log.flights.size(); ++k) {
        const std::string path = IgcPathOfFlight(options.igcPath, k);
        if (!ReplaceFile(path, IgcOfFlight(log.flights[k]), &report.error)) {
            report.ok = false;
            return report;
        }
        report.summaries.push_back(path + ": flight " + std::to_string(k + 1) + ", " +
                                   std::to_string(log.flights[k].size()) + " positions");
    }
    return report;
}
