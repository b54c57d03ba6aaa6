/*
 * Decides whether a folder may receive a rendering and tells the files of a rendering by their
 * names. OutputFolderAllowed looks first at the folder itself, then at whether it is the program
 * directory or the recording's own place, then at its entries, and stops at the first objection.
 * It changes nothing on disk.
 */
#include "render_folder.h"

#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFrameName(const std::string& name) {
    return name.rfind("frame-", 0) == 0 && name.size() > 10 &&
           name.compare(name.size() - 4, 4, ".png") == 0;
}

// Files only a program directory holds: its data, its executable, its
// route files and its serial port entries.
bool IsProgramFile(const std::string& name) {
    if (name == "port.txt" || name == "waypoints.txt" || name == "zones.txt" ||
        name == "tarnwheel") {
        return true;
    }
    if (name.size() > 5 && name[0] == 'B' && name.compare(name.size() - 4, 4, ".txt") == 0) {
        return true;
    }
    return name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '0' && name[3] <= '8';
}

// Compares the files themselves, not the spelling, so links and relative paths match; a path that
// cannot be examined counts as another place.
bool SamePlace(const fs::path& a, const fs::path& b) {
    std::error_code code;
    return fs::equivalent(a, b, code);
}

} // namespace

bool IsRenderedFileName(const std::string& name) {
    return IsFrameName(name) || IsRunFile(name) || name == "flight.gif" || name == "flight.mp4" ||
           name == RenderSummaryName;
}

bool OutputFolderAllowed(const fs::path& out, const fs::path& directory, const fs::path& recording,
                         std::string* error) {
    std::error_code code;
    if (!fs::exists(out, code)) {
        return true;
    }
    if (!fs::is_directory(out, code)) {
        *error = out.string() + " is not a folder";
        return false;
    }
    if (SamePlace(out, directory)) {
        *error = "--out " + out.string() +
                 " is the program directory: its logbook, raw data and route status would be "
                 "replaced; give a folder of its own";
        return false;
    }
    // A bare file name has no parent path and lies in the current directory. A recording in out is
    // refused only when its name is one the rendering writes.
    if (SamePlace(out, recording.parent_path().empty() ? fs::path(".") : recording.parent_path()) &&
        IsRenderedFileName(recording.filename().string())) {
        *error = "--out " + out.string() + " would replace the recording " + recording.string() +
                 "; give another folder";
        return false;
    }
    // The summary excuses an earlier run's logbook, raw data and route status, but not
    // waypoints.txt or another program file.
    const bool earlierRendering = fs::exists(out / RenderSummaryName, code);
    for (const fs::directory_entry& entry : fs::directory_iterator(out, code)) {
        const std::string name = entry.path().filename().string();
        if (IsProgramFile(name) || (!earlierRendering && IsRunFile(name))) {
            *error = "--out " + out.string() + " holds " + name +
                     ", a file of a program directory; give a folder of its own";
            return false;
        }
    }
    // A folder that cannot be opened gives an empty loop, so the error shows only here.
    if (code) {
        *error = "cannot read " + out.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool IsRunFile(const std::string& name) {
    for (const char* file : RunFiles) {
        if (name == file) {
            return true;
        }
    }
    return false;
}
