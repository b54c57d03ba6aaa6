// The files of a new program directory, and writing them without ever
// replacing one that exists.
#include "platform/directory_layout.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Creates a directory and fills it with three starter text files, leaving existing entries of the
// same names alone. LayOutProgramDirectory first has MakeDirectories build the path, then hands
// each file name and its text constant to WriteNewFile. The first failure ends the run, but files
// already written stay, so a later call skips those and makes the rest. Reasons for failure come
// back as text in *error.
const char* const NewPortFileText = "Port number (COM0 to COM8; the receiver is on COM6)\n"
                                    "6\n"
                                    "Baud rate\n"
                                    "4800\n"
                                    "Parity (0 none, 1 odd, 2 even, 3 mark, 4 space)\n"
                                    "0\n"
                                    "Data bits\n"
                                    "8\n"
                                    "Stop bits (0 one, 1 one and a half, 2 two)\n"
                                    "0\n";

// Every line starts with #, the examples too, so a new file explains the format without defining a
// waypoint. The limits quoted are plain text and do not follow a change made in the code that
// applies them.
const char* const NewWaypointsFileText =
    "# Waypoints: one a line, the fields separated by exactly one space or tab\n"
    "# (two separators in a row make an empty field, which reads as 0).\n"
    "#   NAME LATITUDE LONGITUDE KIND [ELEVATION [END1-LAT END1-LON END2-LAT END2-LON]]\n"
    "# NAME: at most 19 characters, no spaces; a route file names its points by it.\n"
    "# LATITUDE LONGITUDE: decimal degrees, north and east positive.\n"
    "# KIND: one capital letter.\n"
    "#   A airfield: its elevation in feet, then the latitude and longitude of\n"
    "#     both runway ends, drawn when the airfield is within five miles:\n"
    "#       FIELD1 46.5000 7.2500 A 420 46.4950 7.2400 46.5050 7.2600\n"
    "#   O obstacle: the height of its top in feet above sea level:\n"
    "#       MAST1 46.5200 7.2700 O 2900\n"
    "#   any other letter (R reporting point, V beacon, ...): a plain point:\n"
    "#       PASS 46.5500 7.3000 R\n"
    "# At most 1000 waypoints; runway ends are kept for the first 100 lines, so\n"
    "# put airfields first. A # in the first column marks a comment, and lines\n"
    "# of fewer than four characters are skipped.\n"
    "# `tarnwheel-data import-cup FILE.cup --dir DIR` writes this file from a\n"
    "# SeeYou CUP file; `tarnwheel-data check DIR` shows lines that would load\n"
    "# differently from how they read.\n";

// The example zone lists four corners and does not repeat the first, because the outline is closed
// back to it.
const char* const NewZonesFileText =
    "# Airspace zones: one a line, the fields separated by exactly one space or tab.\n"
    "#   NAME TEXT1 TEXT2 TEXT3 CLASS FLOOR CEILING LAT1 LON1 LAT2 LON2 ...\n"
    "# NAME starts in the first column (at most 19 characters); TEXT1 (at most 6\n"
    "# characters), TEXT2 and TEXT3 (at most 19) are free text without spaces.\n"
    "# CLASS: one of the letters A B C D E F G M N P R.\n"
    "# FLOOR CEILING: whole feet above sea level.\n"
    "# Then up to 25 vertices, latitude and longitude in decimal degrees, north\n"
    "# and east positive; the outline is closed back to the first vertex:\n"
    "#   ZONE1 CTR NORTH INFO D 0 4500 46.50 7.20 46.60 7.20 46.60 7.40 46.50 7.40\n"
    "# At most 200 zones; a line holds at most 399 characters. The view draws a\n"
    "# zone black while you are above it, blue below it and red inside it.\n"
    "# `tarnwheel-data import-openair FILE --dir DIR` writes this file from an\n"
    "# OpenAir airspace file.\n";

namespace {

// mkdir -p: each missing component of the path is made in turn.
bool MakeDirectories(const std::string& directory, std::string* error) {
    // Starting at 1 keeps a leading slash from giving an empty prefix, and running up to size()
    // itself covers a last component with no slash after it. For "/a/b" the prefixes made are "/a"
    // (at 2) and "/a/b" (at 4).
    for (std::size_t at = 1; at <= directory.size(); ++at) {
        if (at != directory.size() && directory[at] != '/') {
            continue;
        }
        const std::string prefix = directory.substr(0, at);
        // EEXIST is accepted whatever the entry is. A plain file in the middle of the path makes
        // the next mkdir fail; one at the end is caught by the stat below.
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = "cannot make " + prefix + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    // stat follows links, so a link to a directory is accepted as the directory.
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = directory + " is not a directory";
        return false;
    }
    return true;
}

// Writes a file that does not exist yet: O_EXCL keeps any file, link or other
// entry of that name as it is. 1 written, 0 present already, -1 failed.
int WriteNewFile(const std::string& path, const char* text, std::string* error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) {
            return 0;
        }
        *error = "cannot make " + path + ": " + std::strerror(errno);
        return -1;
    }
    const std::size_t length = std::strlen(text);
    std::size_t done = 0;
    while (done < length) {
        // write may take fewer bytes than asked, so done moves on by what was really taken and the
        // loop sends the rest.
        const ssize_t wrote = write(fd, text + done, length - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
            close(fd);
            // A partial file must not stay: the next run would find the name taken, count the file
            // as present and never complete it.
            unlink(path.c_str());
            return -1;
        }
        done += static_cast<std::size_t>(wrote);
    }
    if (fsync(fd) != 0 || close(fd) != 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        unlink(path.c_str());
        return -1;
    }
    return 1;
}

} // namespace

bool LayOutProgramDirectory(const std::string& directory, std::string* written,
                            std::string* error) {
    written->clear();
    // The empty test comes first, so MakeDirectories is not called with an empty path, and back()
    // below has a last character to look at.
    if (directory.empty() || !MakeDirectories(directory, error)) {
        if (directory.empty()) {
            *error = "no directory given";
        }
        return false;
    }
    // "data" and "data/" both lead to "data/port.txt".
    const std::string base = directory.back() == '/' ? directory : directory + "/";
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"port.txt", NewPortFileText},
        {"waypoints.txt", NewWaypointsFileText},
        {"zones.txt", NewZonesFileText},
    };
    for (const auto& file : files) {
        const int result = WriteNewFile(base + file.name, file.text, error);
        // *written still names the files made before the failure.
        if (result < 0) {
            return false;
        }
        // A file that was present already adds nothing, so true with an empty *written means that
        // all three names were taken. If only waypoints.txt existed, the result is "port.txt
        // zones.txt".
        if (result > 0) {
            *written += (written->empty() ? "" : " ") + std::string(file.name);
        }
    }
    return true;
}
