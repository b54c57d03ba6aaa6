/*
 * Prepares the private directory of a run: make it, copy the data files in, then write the route
 * status. The order matters, since the copying can also bring the program directory's status.txt,
 * which WriteRouteStatus then overwrites, while copying onto a file that already exists would
 * fail.
 */
#include "render_run_directory.h"

#include "platform/win_crt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

std::string MakeScratchDirectory() {
    std::string base = "/tmp";
    // A TMPDIR of at most 67 characters is taken; the name and the final slash add 25, which gives
    // 92 and stays under ProgramPathRoom.
    if (const char* tmp = std::getenv("TMPDIR");
        tmp != nullptr && tmp[0] == '/' && std::strlen(tmp) < ProgramPathRoom - 32) {
        base = tmp;
    }
    std::string pattern = base + "/tarnwheel-render-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return std::string();
    }
    return std::string(buffer.data()) + "/";
}

bool CopyProgramData(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, code)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".txt" ||
            name == "raw-data.txt" || name == "logbook.txt") {
            continue;
        }
        if (!fs::copy_file(entry.path(), to / name, code)) {
            *error = "cannot copy " + entry.path().string() + ": " + code.message();
            return false;
        }
    }
    if (code) {
        *error = "cannot read " + from.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool WriteRouteStatus(const std::string& scratch, const std::string& route, std::string* error) {
    wchar_t platformPath[512];
    if (!PlatformPathFromPosix((scratch + route).c_str(), platformPath, 512)) {
        *error = "the route's path is too long";
        return false;
    }
    std::FILE* file = std::fopen((scratch + "status.txt").c_str(), "w");
    if (file == nullptr) {
        *error = "cannot write the route status";
        return false;
    }
    std::fprintf(file, "Route\n%ls\nNext wpt\n0\n", platformPath);
    // Buffered text is written out at the close, so a full disk may show only here.
    if (std::fclose(file) != 0) {
        *error = "cannot write the route status";
        return false;
    }
    return true;
}
