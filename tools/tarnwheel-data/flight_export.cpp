/*
 * Reads one directory's recording and writes its flights either as tracks of a single GPX file or
 * as one IGC file each. The recording is walked twice by ExportFlights: a scan finds the dates,
 * the flight count and any read errors, then the input is restarted and a second walk with the
 * real base day feeds the writer. Both walks use the same logbook, and splitting depends only on
 * time differences, so the base day does not move the flight borders. Writers put bytes only into
 * StagedFiles; committing belongs to whoever owns that object. Failures travel back as false plus
 * a text in the ToolReport.
 */
#include "flight_export.h"

#include "counted.h"
#include "flight_record.h"
#include "flight_walk.h"
#include "gpx_writer.h"
#include "igc_writer.h"
#include "message_list.h"
#include "own_files.h"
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
    // A dot before the last slash belongs to a directory, not to an extension. With k = 1,
    // "out.igc" becomes "out-2.igc", while "logs.d/out" becomes "logs.d/out-2".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        dot = path.size();
    }
    return path.substr(0, dot) + "-" + std::to_string(k + 1) + path.substr(dot);
}

namespace {

// The fixes of the recording as walk takes them, and whether each begins a
// flight.
template <typename OnFix> void WalkFixes(InputLines& raw, FlightWalk& walk, OnFix onFix) {
    std::vector<NmeaEvent> events;
    FlightFix fix{};
    bool starts = false;
    // The loop ends in the same way at the end of the input and on a read failure, so callers ask
    // raw.Failed() afterwards. A line can yield no event or several.
    while (ReadNmeaLine(raw, &events)) {
        for (const NmeaEvent& event : events) {
            if (walk.Next(event, &fix, &starts)) {
                onFix(fix, starts);
            }
        }
    }
}

// The same with a new walk, for a recording read once more.
template <typename OnFix>
void WalkFixes(InputLines& raw, const std::vector<LogbookEvent>& logbook, long long baseDay,
               OnFix onFix) {
    // The walk carries the previous fix and the midnights passed, so a second reading needs a
    // fresh one; raw must already stand at its start.
    FlightWalk walk(logbook, baseDay);
    WalkFixes(raw, walk, onFix);
}

// Streams the fixes into one staged file as they are walked, keeping just the two counters for the
// summary. The summary is added only after both the reading and the writing have proved good.
bool WriteGpx(InputLines& raw, const std::vector<LogbookEvent>& logbook, long long baseDay,
              const std::string& path, StagedFiles* files, ToolReport* report) {
    if (!files->Stage(path, &report->error)) {
        return false;
    }
    std::size_t tracks = 0;
    std::size_t points = 0;
    {
        // The inner block ends the stream object's life before Written is asked about the file, so
        // nothing of it can still write after that check.
        GpxStream gpx(
            [files](const char* bytes, std::size_t size) { return files->Write(bytes, size); });
        WalkFixes(raw, logbook, baseDay, [&](const FlightFix& fix, bool starts) {
            if (starts) {
                // The walk marks its first fix as a start, so a track is open before the first
                // Point. Each later start closes the track before it; the last one is closed after
                // the walk.
                if (tracks > 0) {
                    gpx.EndTrack();
                }
                gpx.BeginTrack(++tracks, fix);
            }
            gpx.Point(fix);
            ++points;
        });
        if (tracks > 0) {
            gpx.EndTrack();
        }
        gpx.Finish();
    }
    // Either side can end the output early: a failed read just stops the walk, and a failed write
    // shows only here, because the results of single writes are not looked at in between.
    if (raw.Failed() || !files->Written(&report->error)) {
        return false;
    }
    report->summaries.push_back(path + ": " + Counted(tracks, "track") + ", " +
                                Counted(points, "point"));
    return true;
}

// The IGC header: the command line's values, pilot.txt filling the rest,
// each a value the header records can hold.
bool IgcHeaderOfExport(const ExportOptions& options, IgcHeader* header, std::string* error) {
    // The merged values are checked, not the two sources, so a bad value is refused whether it
    // came from the command line or from the file.
    IgcHeader file;
    if (!ReadIgcHeaderFile(options.directory, &file, error)) {
        return false;
    }
    *header = MergedIgcHeader(options.header, file);
    for (const std::string* value : {&header->pilot, &header->gliderType, &header->gliderId}) {
        std::string why;
        if (!IsIgcHeaderValue(*value, &why)) {
            *error = "IGC header value " + why;
            return false;
        }
    }
    return true;
}

// Shows the user which header values went into the files. An empty pilot reads "pilot not given",
// and one empty value is enough to append the hint on how to set them.
std::string HeaderSummary(const IgcHeader& header) {
    auto named = [](const char* what, const std::string& value) {
        return std::string(what) + (value.empty() ? " not given" : " " + value);
    };
    return "IGC header: " + named("pilot", header.pilot) + ", " +
           named("glider type", header.gliderType) + ", " + named("glider id", header.gliderId) +
           (header.pilot.empty() || header.gliderType.empty() || header.gliderId.empty()
                ? " (--pilot, --glider-type, --glider-id or " + std::string(IgcHeaderFileName) +
                      " set them)"
                : "");
}

// One IGC file per flight, each staged as its flight begins and written as
// it goes; all of them are put in place with the rest of the run.
bool WriteIgc(InputLines& raw, const std::vector<LogbookEvent>& logbook, long long baseDay,
              const std::string& igcPath, const IgcHeader& header, StagedFiles* files,
              ToolReport* report) {
    std::string path;
    // Counts the flights begun. Before the increment it is the zero-based index for
    // IgcPathOfFlight, after it the number shown in the summary.
    std::size_t flight = 0;
    std::size_t count = 0;
    bool failed = false;
    MessageList written;
    // Closes the flight being written and notes its summary line. It does nothing before the first
    // flight or after a failure, so it can be called at every start and once at the end.
    const auto finish = [&]() {
        if (flight == 0 || failed) {
            return;
        }
        if (!files->Written(&report->error)) {
            failed = true;
            return;
        }
        written.Add(path + ": flight " + std::to_string(flight) + ", " + std::to_string(count) +
                    " positions");
    };
    WalkFixes(raw, logbook, baseDay, [&](const FlightFix& fix, bool starts) {
        // WalkFixes cannot be stopped from here, so after a failure the remaining fixes are passed
        // over and the first error text stays.
        if (failed) {
            return;
        }
        if (starts) {
            // Must come before path, flight and count change, since the summary line of the
            // finished flight is made from them.
            finish();
            path = IgcPathOfFlight(igcPath, flight);
            ++flight;
            count = 0;
            // finish() may just have set failed; testing it first keeps a new file from being
            // staged and the error from being overwritten.
            if (failed || !files->Stage(path, &report->error)) {
                failed = true;
                return;
            }
            files->Write(IgcFirstRecords(&fix, header));
        }
        files->Write(IgcPositionRecord(fix) + "\r\n");
        ++count;
    });
    // The last flight has no following start to close it. After a read failure it is left
    // unfinished, and the caller takes the error from raw.
    if (!raw.Failed()) {
        finish();
    }
    report->summaries.insert(report->summaries.end(), written.Lines().begin(),
                             written.Lines().end());
    return !failed && !raw.Failed();
}

} // namespace

ToolReport ExportFlights(const ExportOptions& options, StagedFiles* files) {
    ToolReport report;
    // The GPX path wins when both are given, and the later choices test gpxPath in the same way.
    const std::string output = options.gpxPath.empty() ? options.igcPath : options.gpxPath;
    if (RefuseOwnFile(options.directory, output, &report)) {
        return report;
    }
    const std::string rawPath = JoinPath(options.directory, "raw-data.txt");
    // Besides proving that the recording exists, this supplies the modification time used as the
    // last resort for dating.
    struct stat info {};
    if (stat(rawPath.c_str(), &info) != 0) {
        report.ok = false;
        report.error = "cannot read " + rawPath + ": no flight recorded there";
        return report;
    }
    // Parsed before anything is read, so a malformed date ends the run even when the recording
    // carries dates of its own.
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
    std::vector<LogbookEvent> logbook;
    InputLines logbookLines;
    const std::string logbookPath = JoinPath(options.directory, "logbook.txt");
    std::string logbookError;
    // A logbook that does not exist is no error: the list stays empty and flights are split at
    // time gaps alone. An error text from opening an existing one is kept and reported after the
    // scan.
    if (access(logbookPath.c_str(), F_OK) == 0 &&
        logbookLines.Open(logbookPath, "a logbook", InputContent::Recording, &logbookError)) {
        logbook = ReadLogbook(logbookLines);
    }
    // Once through the recording for its dates and counts, then once more
    // to write it: whatever its length, no more than a line is held.
    FlightWalk scan(logbook, 0);
    std::size_t positions = 0;
    std::size_t flights = 0;
    // The fixes themselves are dropped here; what remains are the two counts and what scan has
    // learnt about dates and midnights.
    WalkFixes(raw, scan, [&](const FlightFix&, bool starts) {
        ++positions;
        flights += starts ? 1 : 0;
    });
    // Read failures are known only once the lines have been consumed, hence the check after the
    // scan. Problems that did not stop the reading become warnings, each with the path it belongs
    // to.
    for (const InputLines* lines : {&raw, &logbookLines}) {
        if (lines->Failed()) {
            report.ok = false;
            report.refused = true;
            report.error = lines->Error();
            return report;
        }
        for (const std::string& problem : lines->Problems()) {
            report.warnings.push_back((lines == &raw ? rawPath : logbookPath) + " " + problem);
        }
    }
    if (!logbookError.empty()) {
        report.ok = false;
        report.refused = true;
        report.error = logbookError;
        return report;
    }
    if (positions == 0) {
        report.ok = false;
        report.error = rawPath + " holds no intact GGA position";
        return report;
    }
    // Whole days since 1970: a modification time of 200000 s gives day 2. DateFlights takes it as
    // the day of the last fix and goes back by the midnights passed.
    const FlightDating dating =
        DateFlights(scan, given, static_cast<long long>(info.st_mtime) / 86400);
    const std::string firstDate = DateOfDay(dating.baseDay);
    std::string dated;
    switch (dating.source) {
    case DateSource::Rmc:
        dated = "dated by its $GPRMC sentences";
        break;
    case DateSource::Given:
        dated = "dated " + firstDate + " as given by --date";
        break;
    case DateSource::FileTime:
        dated = "dated " + firstDate +
                " from the file's modification time (no $GPRMC date in it; give --date to "
                "change it)";
        break;
    }
    report.summaries.push_back(rawPath + ": " + Counted(positions, "position") + " in " +
                               Counted(flights, "flight") + " from " + firstDate + ", " + dated);
    // Only now is the number of flights known. The first path was checked at the top, so k starts
    // at 1: three flights into "out.igc" check "out-2.igc" and "out-3.igc" before anything is
    // staged.
    if (options.gpxPath.empty()) {
        for (std::size_t k = 1; k < flights; ++k) {
            const std::string path = IgcPathOfFlight(options.igcPath, k);
            if (RefuseOwnFile(options.directory, path, &report)) {
                return report;
            }
        }
    }
    IgcHeader header;
    if (options.gpxPath.empty() && !IgcHeaderOfExport(options, &header, &report.error)) {
        report.ok = false;
        return report;
    }
    // The scan has used up the input; without going back to the start the writers would meet no
    // fix.
    if (!raw.Restart()) {
        report.ok = false;
        report.error = raw.Error();
        return report;
    }
    const bool written =
        options.gpxPath.empty()
            ? WriteIgc(raw, logbook, dating.baseDay, options.igcPath, header, files, &report)
            : WriteGpx(raw, logbook, dating.baseDay, options.gpxPath, files, &report);
    // A read error takes precedence over what the writer reported, as it is the reason the output
    // is incomplete.
    if (!written || !report.ok || raw.Failed()) {
        report.ok = false;
        if (raw.Failed()) {
            report.error = raw.Error();
        }
        return report;
    }
    if (options.gpxPath.empty()) {
        report.summaries.push_back(HeaderSummary(header));
    }
    return report;
}

ToolReport ExportFlights(const ExportOptions& options) {
    StagedFiles files;
    ToolReport report = ExportFlights(options, &files);
    // Committing is the last step and happens only for a good report, so a failure in the middle
    // of the run puts no file in place. A failed commit turns the report into a failure too.
    if (report.ok && !files.CommitAll(&report.error)) {
        report.ok = false;
    }
    return report;
}
