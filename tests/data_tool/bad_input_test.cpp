// Every reader of the tools on the files that really turn up in place of
// the right one: each run as the pilot runs it, its message, its exit status,
// the program directory left as it was when it refuses, and its peak memory.
#include "data_tool_fixture.h"

#include "support/nmea_sentence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sanitizers' shadow memory and quarantine are no part of the tools'.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MeasuresMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The call __has_feature(address_sanitizer) sits in an #if of its own, because a preprocessor
// without __has_feature could not parse it even to the right of a defined() test.
constexpr bool MeasuresMemory = false;
#else
constexpr bool MeasuresMemory = true;
#endif
#else
constexpr bool MeasuresMemory = true;
#endif

// In KiB, the unit in which Linux fills ru_maxrss: 102400, so a peak of 100 MiB or more fails a
// case.
constexpr long MemoryBoundKiB = 100 * 1024;

// exitCode keeps its -1 when the pipe cannot be made or the child is ended by a signal. No row of
// Cases expects -1, so a crash fails its case instead of passing for an exit status.
struct ChildRun {
    int exitCode = -1;
    std::string output; // standard output and standard error
    long peakKiB = 0;   // the child's largest resident set
};

// Runs a program (no shell between) and collects its output and peak memory.
ChildRun RunProgram(const std::vector<std::string>& arguments) {
    ChildRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Both streams go into the one pipe, so output holds messages and warnings in the order
        // the child wrote them, and a case can count the lines of the two together.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        // The pointers lead into the strings of arguments, which the child has in its own copy of
        // the memory until execv replaces it. The cast is needed because execv takes char*
        // const[]; it does not write to the strings.
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        // execv searches no PATH, so the first argument has to be the path of the executable. It
        // returns only on failure.
        execv(argv[0], argv.data());
        // _exit, not exit: the child is still a copy of the test program here, and exit would
        // flush that copy's stdio buffers a second time and run its exit handlers. No row expects
        // 127, so a tool that cannot be started fails its case.
        _exit(127);
    }
    // While the parent keeps this end open the pipe never reaches its end, and the read loop below
    // would wait forever after the child has gone.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    // The pipe is drained before the child is waited for. The other way round, a child with more
    // output than the pipe holds would block in write while the parent blocked in wait4.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 hands back the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest of all children waited for so far, and the later --version run could then never show
    // a smaller peak than the run before it.
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.peakKiB = usage.ru_maxrss;
    return run;
}

std::string BadInputPath(const std::string& name) {
    return FixturePath("bad-input/" + name);
}

// Read in binary and whole. A file that cannot be opened yields an empty string, the same as an
// empty file.
std::string Contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every entry of a directory tree: its kind, mode, link target and contents.
std::map<std::string, std::string> Snapshot(const std::string& directory) {
    // Keyed by path and therefore sorted, so two snapshots compare equal whatever order the
    // iterator visits the entries in. Times are not recorded: a file rewritten with the same bytes
    // and mode counts as unchanged.
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        struct stat status {};
        // lstat describes a symbolic link itself, where stat would describe its target and the
        // S_ISLNK branch would never be taken.
        lstat(entry.path().c_str(), &status);
        // The mode carries both the kind and the permission bits: a regular file of mode 0644 is
        // octal 100644, so its state is "33188 " followed by its contents. A directory has the
        // mode alone; what it holds appears under keys of its own.
        std::string state = std::to_string(status.st_mode) + " ";
        if (S_ISLNK(status.st_mode)) {
            state += fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(status.st_mode)) {
            state += Contents(entry.path());
        }
        entries[entry.path().string()] = state;
    }
    return entries;
}

// How a case places its input: a fixture copied in under a name, a
// directory of that name, or nothing (a missing file).
enum class Place { Fixture, Directory, Nothing, Generated };

// One run of a tool and what must come of it. The texts are pointers to literals, so a Case can be
// copied freely. fixture is read only for Place::Fixture and Place::Generated and is empty in the
// other rows.
struct Case {
    const char* name;
    const char* tool;      // "data" or "gps"
    const char* arguments; // {DIR} the program directory, {IN} the input, {OUT} elsewhere,
                           // {FIX} the tests' fixtures
    const char* placedAs;  // the input's name in the program directory
    Place place;
    const char* fixture; // the bad-input file, or the generated text's kind
    // 2 also turns on the strict checks of the test body: exactly one line of output and an
    // unchanged directory. With 0 or 1 the output may hold further lines and the directory may
    // change.
    int exitCode;
    const char* message; // a part of the output; {IN} the input's path
};

// Each row becomes a test of its own, named after its first field, so the names must still differ
// once CaseName has turned spaces and punctuation into underscores. The arguments are split at
// white space with no quoting, so no single argument can hold a space. A message has to match the
// output byte for byte, but only as a part of it.
const Case Cases[] = {
    // Text in the encodings Windows editors save: decoded.
    {"cup UTF-16", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints-utf16le.cup", 0, "{IN}: 2 waypoints read"},
    {"cup UTF-32", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints-utf32be.cup", 0, "{IN}: 2 waypoints read"},
    {"cup UTF-8 with a mark", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints-bom.cup", 0, "{IN}: 2 waypoints read"},
    {"openair UTF-16", "data", "import-openair {IN} --dir {DIR}", "in.txt", Place::Fixture,
     "airspace-utf16be.txt", 0, "{IN}: 1 airspace read"},
    // Latin-1, said once; a C1 control it holds is quoted escaped.
    {"cup Latin-1", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints-latin1.cup", 0, "{IN}: not UTF-8, read as Latin-1\n"},
    {"cup Latin-1 control quoted", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints-latin1.cup", 0, "elevation \"12\\u009B31m\" is not a number"},
    // What is no text.
    {"cup executable", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "program.cup", 2, "{IN}: binary data at byte 0, not a CUP file\n"},
    {"cup image", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture, "picture.png", 2,
     "{IN}: binary data at byte 8, not a CUP file\n"},
    {"cup control byte", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "bell.cup", 2, "{IN}: binary data at byte 208, not a CUP file\n"},
    {"openair executable", "data", "import-openair {IN} --dir {DIR}", "in.txt", Place::Fixture,
     "program.cup", 2, "{IN}: binary data at byte 0, not an OpenAir file\n"},
    // Archives left packed.
    {"cup gzip", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints.cup.gz", 2, "{IN}: compressed (gzip); unpack it first\n"},
    {"cup zip", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture, "waypoints.zip", 2,
     "{IN}: compressed (zip); unpack it first\n"},
    {"cup 7z", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture, "empty.7z", 2,
     "{IN}: compressed (7z); unpack it first\n"},
    {"cup bzip2", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "waypoints.cup.bz2", 2, "{IN}: compressed (bzip2); unpack it first\n"},
    {"cup xz", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture, "waypoints.cup.xz",
     2, "{IN}: compressed (xz); unpack it first\n"},
    {"openair gzip", "data", "import-openair {IN} --dir {DIR}", "in.txt", Place::Fixture,
     "waypoints.cup.gz", 2, "{IN}: compressed (gzip); unpack it first\n"},
    // No file at all.
    {"cup directory", "data", "import-cup {IN} --dir {DIR}", "folder.cup", Place::Directory, "", 2,
     "{IN}: a directory\n"},
    {"cup missing", "data", "import-cup {IN} --dir {DIR}", "missing.cup", Place::Nothing, "", 2,
     "{IN}: cannot be read: No such file or directory\n"},
    // Many faults of one kind; a long field.
    {"cup twenty of a kind counted", "data", "import-cup {IN} --dir {DIR}", "in.cup",
     Place::Fixture, "no-positions.cup", 0,
     "Nowhere 19\" has no readable position (latitude \"\", longitude \"\")\n"
     "tarnwheel-data: warning: ... and 10 more like this\n"},
    {"cup long field", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Fixture,
     "long-field.cup", 0,
     "elevation \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
     "...\" is not"},
    // Lines of a few megabytes, generated.
    {"cup long line", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Generated, "cup", 0,
     "line 3: longer than 64 KiB (8388608 bytes); skipped"},
    {"openair long line", "data", "import-openair {IN} --dir {DIR}", "in.txt", Place::Generated,
     "openair", 0, "line 3: longer than 64 KiB (8388608 bytes); skipped"},
    {"export long line", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt",
     Place::Generated, "nmea", 0, "raw-data.txt line 3: longer than 64 KiB (8388608 bytes)"},
    {"export a long recording", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt",
     Place::Generated, "nmea-long", 0, "raw-data.txt: 57000 positions in 1 flight"},
    {"check long line", "data", "check {DIR}", "waypoints.txt", Place::Generated, "waypoints", 1,
     "waypoints.txt:3: longer than 399 characters"},
    // OurAirports' tables: a long line, archives, rows left out counted.
    {"airports long line", "data", "import-airports {IN} --runways {FIX}/runways.csv --dir {DIR}",
     "airports.csv", Place::Generated, "airports", 0,
     "{IN} line 3: longer than 64 KiB (8388608 bytes); skipped"},
    {"runways long line", "data", "import-cup {FIX}/alps.cup --runways {IN} --dir {DIR}",
     "runways.csv", Place::Generated, "runways", 0,
     "{IN} line 3: longer than 64 KiB (8388608 bytes); skipped"},
    {"airports gzip", "data", "import-airports {IN} --runways {FIX}/runways.csv --dir {DIR}",
     "airports.csv", Place::Fixture, "waypoints.cup.gz", 2,
     "{IN}: compressed (gzip); unpack it first\n"},
    {"runways zip", "data", "import-cup {FIX}/alps.cup --runways {IN} --dir {DIR}", "runways.csv",
     Place::Fixture, "waypoints.zip", 2, "{IN}: compressed (zip); unpack it first\n"},
    {"navaids xz", "data",
     "import-airports {FIX}/airports.csv --runways {FIX}/runways.csv --navaids {IN} --dir {DIR}",
     "navaids.csv", Place::Fixture, "waypoints.cup.xz", 2,
     "{IN}: compressed (xz); unpack it first\n"},
    {"airports twenty left out counted", "data",
     "import-airports {IN} --runways {FIX}/runways.csv --dir {DIR}", "airports.csv",
     Place::Generated, "airports-unreadable", 0,
     "{IN}:21: airport \"X19\" has no readable position (latitude \"north\", longitude "
     "\"7.25\"); left out\ntarnwheel-data: warning: ... and 10 more like this\n"},
    // Files of more than one import takes, generated: refused whole.
    {"cup too many waypoints", "data", "import-cup {IN} --dir {DIR}", "in.cup", Place::Generated,
     "cup-many", 2,
     "{IN}: more than 100000 waypoints, more than one import takes; cut it to the region you "
     "fly\n"},
    {"airports too many", "data", "import-airports {IN} --runways {FIX}/runways.csv --dir {DIR}",
     "airports.csv", Place::Generated, "airports-many", 2,
     "{IN}: more than 100000 waypoints, more than one import takes; choose fewer --types or cut "
     "it to the region you fly\n"},
    {"runways too many", "data", "import-cup {FIX}/alps.cup --runways {IN} --dir {DIR}",
     "runways.csv", Place::Generated, "runways-many", 2,
     "{IN}: more than 100000 surveyed runways, more than one import takes; cut it to the region "
     "you fly\n"},
    {"openair too many airspaces", "data", "import-openair {IN} --dir {DIR}", "in.txt",
     Place::Generated, "openair-many", 2,
     "{IN}: more than 30000 airspaces, more than one import takes; import the country you fly\n"},
    // The recording: stray control bytes are data; an image is none.
    {"export stray bytes", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt",
     Place::Fixture, "raw-data-stray-bytes.txt", 0, "raw-data.txt: 10 positions in 1 flight"},
    {"export image", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt", Place::Fixture,
     "picture.png", 2, "{IN}: binary data at byte 0, not a recording\n"},
    {"export gzip", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt", Place::Fixture,
     "waypoints.cup.gz", 2, "{IN}: compressed (gzip); unpack it first\n"},
    {"export directory", "data", "export {DIR} --gpx {OUT}/flight.gpx", "raw-data.txt",
     Place::Directory, "", 2, "{IN}: a directory\n"},
    // An export over the directory's own files.
    {"export over the recording", "data", "export {DIR} --gpx {DIR}/raw-data.txt", "raw-data.txt",
     Place::Fixture, "raw-data-stray-bytes.txt", 2,
     "{IN}: one of the program directory's own files; export into another name\n"},
    {"export over the logbook", "data", "export {DIR} --igc {DIR}/../flight/logbook.txt",
     "raw-data.txt", Place::Fixture, "raw-data-stray-bytes.txt", 2,
     "/logbook.txt: one of the program directory's own files; export into another name\n"},
    {"export over a route", "data", "export {DIR} --gpx {DIR}/B7.txt", "raw-data.txt",
     Place::Fixture, "raw-data-stray-bytes.txt", 2, "B7.txt: one of the program directory's own"},
    {"export waypoints over the zones", "data", "export {DIR} --waypoints {DIR}/zones.txt",
     "raw-data.txt", Place::Fixture, "raw-data-stray-bytes.txt", 2,
     "zones.txt: one of the program directory's own"},
    {"map over the waypoints", "data", "map {DIR} --png {DIR}/waypoints.txt", "raw-data.txt",
     Place::Fixture, "raw-data-stray-bytes.txt", 2,
     "waypoints.txt: one of the program directory's own"},
    // The program's own files in check.
    {"check gzip", "data", "check {DIR}", "waypoints.txt", Place::Fixture, "waypoints.cup.gz", 2,
     "{IN}: compressed (gzip); unpack it first\n"},
    {"check executable", "data", "check {DIR}", "zones.txt", Place::Fixture, "program.cup", 2,
     "{IN}: binary data at byte 0, not a zone file\n"},
    {"check UTF-16", "data", "check {DIR}", "B1.txt", Place::Fixture, "waypoints-utf16le.cup", 2,
     "{IN}: UTF-16 text, which the program does not read; save it as UTF-8\n"},
    // The directory's own files the imports read, a directory in their place.
    {"cup over a directory for sources.txt", "data", "import-cup {FIX}/alps.cup --dir {DIR}",
     "sources.txt", Place::Directory, "", 2, "{IN}: a directory\n"},
    {"cup over a directory for waypoints.txt", "data", "import-cup {FIX}/alps.cup --dir {DIR}",
     "waypoints.txt", Place::Directory, "", 2, "{IN}: a directory\n"},
    {"openair over a directory for zones.txt", "data",
     "import-openair {FIX}/alps-airspace.txt --dir {DIR}", "zones.txt", Place::Directory, "", 2,
     "{IN}: a directory\n"},
    {"check directory", "data", "check {DIR}", "port.txt", Place::Directory, "", 2,
     "{IN}: a directory\n"},
    // tarnwheel-gps's recordings.
    {"replay image", "gps", "replay {IN} --link {DIR}/COM6", "flight.log", Place::Fixture,
     "picture.png", 2, "{IN}: binary data at byte 0, not an NMEA recording\n"},
    {"replay xz", "gps", "replay {IN} --link {DIR}/COM6", "flight.log", Place::Fixture,
     "waypoints.cup.xz", 2, "{IN}: compressed (xz); unpack it first\n"},
    {"replay directory", "gps", "replay {IN} --link {DIR}/COM6", "flight.log", Place::Directory, "",
     2, "{IN}: a directory\n"},
    {"render executable", "gps", "render {IN} --dir {DIR} --out {OUT}/frames", "raw-data.txt",
     Place::Fixture, "program.cup", 2, "{IN}: binary data at byte 0, not an NMEA recording\n"},
    {"render missing", "gps", "render {IN} --dir {DIR} --out {OUT}/frames", "raw-data.txt",
     Place::Nothing, "", 2, "{IN}: cannot be read: No such file or directory\n"},
};

// Replaces every occurrence of key, which must not be empty: an empty key is found at every
// position and the loop would not end.
std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains the key is not
    // expanded again. With "{DIR}/COM6" and the value "/tmp/x/flight", the match at 0 is replaced
    // and the next search starts at 13.
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// 8388608 bytes. The expected messages in Cases spell this number out, so the two change together.
// It must also stay well above the 4 MiB of slack in the memory check, or a line held whole would
// go unnoticed there.
constexpr std::size_t LongLineBytes = 8 * 1024 * 1024;

// Two lines of the kind, a line of 8 MiB, two more; or one record more
// than an import takes.
void WriteGenerated(const std::string& kind, const std::string& path) {
    // Each branch leaves by return or by the end of the function, and the stream's destructor then
    // flushes and closes the file, so the tool started afterwards sees all of it.
    std::ofstream file(path, std::ios::binary);
    if (kind == "cup-many") {
        // From 0 up to and including 100000 is 100001 records, one more than the limit the
        // expected message names. The names P0 to P100000 are all different, so none is a
        // duplicate of another.
        for (int i = 0; i <= 100000; ++i) {
            file << "\"P" << i << "\",P,CH,4629.100N,00715.000E,1008.0m,1\n";
        }
        return;
    }
    if (kind == "nmea-long") {
        // Nearly 16 hours of a position a second, written out without being
        // held.
        for (int second = 0; second < 57000; ++second) {
            // Six digits and the terminating null. The last second, 56999, gives 15 hours, 49
            // minutes and 59 seconds, "154959". The count stays below 86400, so the hour never
            // passes 23 and one date serves every sentence.
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d%02d", second / 3600, second / 60 % 60,
                          second % 60);
            // Both sentences of a second carry the same time and position. The case expects 57000
            // positions from these 114000 sentences, so a pair has to count as one position.
            file << FramedSentence(std::string("GPGGA,") + time +
                                   ",4629.100,N,00715.000,E,1,08,0.9,1000.0,M,,,,")
                 << FramedSentence(std::string("GPRMC,") + time +
                                   ",A,4629.100,N,00715.000,E,10.0,90.0,221226,,");
        }
        return;
    }
    const std::string airportsHeader = "\"id\",\"ident\",\"type\",\"name\",\"latitude_deg\","
                                       "\"longitude_deg\",\"elevation_ft\"\n";
    const std::string runwaysHeader = "\"airport_ident\",\"length_ft\",\"closed\",\"le_ident\","
                                      "\"le_latitude_deg\",\"le_longitude_deg\",\"he_ident\","
                                      "\"he_latitude_deg\",\"he_longitude_deg\"\n";
    if (kind == "airports-many" || kind == "airports-unreadable") {
        const bool many = kind == "airports-many";
        file << airportsHeader;
        for (int i = 0; i < (many ? 100001 : 30); ++i) {
            file << i << ",\"X" << i << "\",\"small_airport\",\"Field\","
                 << (many ? "46.5" : "north") << ",7.25,1000\n";
        }
        // In airports-unreadable this is the one airport with a readable position, so the import
        // still has something to take in.
        file << "30,\"LSGK\",\"small_airport\",\"Saanen\",46.4875,7.2508,3307\n";
        return;
    }
    if (kind == "runways-many") {
        file << runwaysHeader;
        // Each row gives a position for both ends of its runway, and there are 100001 of them, one
        // past the limit of 100000 surveyed runways in the expected message.
        for (int i = 0; i <= 100000; ++i) {
            file << "\"X" << i << "\",2000,0,\"08\",46.5,7.25,\"26\",46.5,7.26\n";
        }
        return;
    }
    if (kind == "openair-many") {
        // 30001 airspaces of three lines each, one past the limit of 30000. Every AC line starts
        // the next airspace.
        for (int i = 0; i <= 30000; ++i) {
            file << "AC D\nAN Z" << i << "\nDP 46:00:00 N 007:00:00 E\n";
        }
        return;
    }
    std::string before;
    std::string after;
    if (kind == "cup") {
        before = "name,code,country,lat,lon,elev,style\n"
                 "\"Saanen\",LSGK,CH,4629.100N,00715.000E,1008.0m,5\n";
        after = "\n\"Zweisimmen\",LSTZ,CH,4633.150N,00722.850E,3068ft,2\n";
    } else if (kind == "airports") {
        before = airportsHeader + "1,\"LSGK\",\"small_airport\",\"Saanen\",46.4875,7.2508,3307\n";
        after = "\n2,\"LSZB\",\"medium_airport\",\"Bern\",46.9141,7.4971,1674\n";
    } else if (kind == "runways") {
        before = runwaysHeader + "\"LSGK\",4810,0,\"08\",46.485331,7.239255,\"26\",46.487793,"
                                 "7.258069\n";
        after = "\n\"LSTZ\",2000,0,\"10\",46.55,7.37,\"28\",46.55,7.39\n";
    } else if (kind == "openair") {
        // The long line falls inside an airspace: its class and name come before, its limits and
        // its circle after.
        before = "AC D\nAN Circle\n";
        after = "\nAL GND\nAH FL65\nV X=46:30:00 N 007:15:00 E\nDC 5\n";
    } else if (kind == "nmea") {
        before = FramedSentence("GPGGA,120000,4629.100,N,00715.000,E,1,08,0.9,1000.0,M,,,,") +
                 FramedSentence("GPRMC,120000,A,4629.100,N,00715.000,E,10.0,90.0,221226,,");
        after = "\n" + FramedSentence("GPGGA,120004,4629.200,N,00715.000,E,1,08,0.9,1000.0,M,,,,");
    } else {
        // Any kind not named above ends up here, so a misspelt kind in Cases silently produces a
        // waypoint file.
        before = "# waypoints\nHOME 46.5 7.25 R\n";
        after = "\nTURN 46.6 7.3 R\n";
    }
    // The filler has no newline, comma, quote or space, so it is one unbroken field to every
    // reader.
    file << before << std::string(LongLineBytes, 'A') << after;
}

// Gives each case a fresh root with two directories side by side: the program directory that the
// tool's own init creates, and elsewhere for exports, whose files then never show in a snapshot of
// the program directory.
class BadInput : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/tarnwheel-bad-input-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The row "export over the logbook" reaches its file through {DIR}/../flight, so this name
        // must stay the same as the one written there.
        directory = root + "/flight";
        elsewhere = root + "/elsewhere";
        fs::create_directory(elsewhere);
        // A failed ASSERT in SetUp keeps the test body from running, so a broken init is reported
        // as such and not as a wrong message of the case.
        const ChildRun init = RunProgram({DATA_TOOL_EXECUTABLE, "init", directory});
        ASSERT_EQ(init.exitCode, 0) << init.output;
    }
    void TearDown() override { fs::remove_all(root); }

    std::string root;
    std::string directory;
    std::string elsewhere;
};

TEST_P(BadInput, OneLineExitStatusDirectoryAndMemory) {
    const Case& c = GetParam();
    const std::string input = directory + "/" + c.placedAs;
    // Whatever init put under this name has to go first: copy_file refuses to overwrite an
    // existing file, a directory cannot be created over one, and Place::Nothing needs the name to
    // be absent.
    fs::remove_all(input);
    switch (c.place) {
    case Place::Fixture:
        fs::copy_file(BadInputPath(c.fixture), input);
        break;
    case Place::Directory:
        fs::create_directory(input);
        break;
    case Place::Generated:
        WriteGenerated(c.fixture, input);
        break;
    case Place::Nothing:
        break;
    }
    // Taken after the input is placed, so the input belongs to what a refusing tool must leave
    // alone. An export aimed at the recording itself is caught this way.
    const std::map<std::string, std::string> before = Snapshot(directory);

    std::vector<std::string> arguments = {std::string(c.tool) == "gps" ? GPS_TOOL_EXECUTABLE
                                                                       : DATA_TOOL_EXECUTABLE};
    // FixturePath("") loses its last character, the slash, because the rows write their own after
    // {FIX}. The expanded text is split at white space below, so the temporary and fixture paths
    // must not contain any.
    std::istringstream words(
        Replaced(Replaced(Replaced(Replaced(c.arguments, "{DIR}", directory), "{IN}", input),
                          "{OUT}", elsewhere),
                 "{FIX}", FixturePath("").substr(0, FixturePath("").size() - 1)));
    for (std::string word; words >> word;) {
        arguments.push_back(word);
    }
    const ChildRun run = RunProgram(arguments);

    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // The placeholder expands to the same string that was passed as the argument, so the message
    // must name the file just as the user typed it.
    EXPECT_NE(run.output.find(Replaced(c.message, "{IN}", input)), std::string::npos) << run.output;
    if (c.exitCode == 2) {
        // One line, and the directory as it was.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        // Compared inside EXPECT_TRUE: EXPECT_EQ would print the contents of the files in both
        // maps on a failure.
        EXPECT_TRUE(Snapshot(directory) == before);
    }
    // Never a raw control byte into the terminal.
    for (const char byte : run.output) {
        // The test for byte >= 0 lets the bytes of UTF-8 sequences through, which are negative
        // where char is signed. Tab, carriage return and escape all fail; newline alone is
        // allowed. A C1 control encoded in UTF-8 passes here, so the row "cup Latin-1 control
        // quoted" checks its escaping through the message.
        EXPECT_FALSE((byte >= 0 && byte < 0x20 && byte != '\n') || byte == 0x7F)
            << "raw byte " << static_cast<int>(byte) << " in: " << run.output;
    }
    if (MeasuresMemory) {
        EXPECT_LT(run.peakKiB, MemoryBoundKiB);
        // A long line is never held whole: far below its 8 MiB beside the
        // tool's own memory.
        if (c.place == Place::Generated && c.exitCode != 2) {
            // The same tool doing next to nothing gives the baseline. With a baseline of 6000 KiB
            // the run must stay under 10096, while a line held whole would add 8192. Exit status 2
            // is left out because the oversized files may fill memory with records up to the
            // limit; for them only the fixed bound holds.
            const ChildRun small = RunProgram({arguments[0], "--version"});
            EXPECT_LT(run.peakKiB, small.peakKiB + 4 * 1024) << small.peakKiB;
        }
    }
}

// googletest accepts only letters, digits and underscores in a parameter name and rejects
// duplicates: "cup UTF-16" becomes "cup_UTF_16". The cast matters because isalnum is undefined for
// negative values.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, testing::ValuesIn(Cases), CaseName);

} // namespace
