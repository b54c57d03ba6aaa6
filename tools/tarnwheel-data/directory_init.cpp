/*
 * Sets up a new program directory and words the commands to type next. InitDirectory checks first
 * (names already taken, an executable program, the length of the path) and writes afterwards, so a
 * refusal leaves the directory untouched. It then lays out the data files and makes the link last;
 * a failure in either step goes through one undo. ProgramBesideTool and CommandsAsCalled yield
 * values of the kind its other two parameters take, and ShellWord prepares the paths and command
 * names that go into the printed steps.
 */
#include "directory_init.h"

#include "platform/directory_layout.h"
#include "program_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at the name itself, so a link whose target is gone still counts as present. With
// stat it would pass for a free name and symlink would then fail on it.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string ProgramBesideTool() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for the one added below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return "";
    }
    self[length] = '\0';
    std::string path = self;
    // The cut keeps the slash: /opt/t/tarnwheel-data gives /opt/t/ and then /opt/t/tarnwheel.
    const std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "tarnwheel";
}

ToolCommands CommandsAsCalled(const char* argument) {
    // A null and an empty argument both become the empty string, which has no slash and so gets
    // the plain names.
    const std::string called = argument != nullptr && *argument != '\0' ? argument : "";
    const std::size_t slash = called.rfind('/');
    if (slash == std::string::npos) {
        return ToolCommands{"tarnwheel-data", "tarnwheel-gps"};
    }
    // Called as ./build/tarnwheel-data, beside is ./build/ and the second command
    // ./build/tarnwheel-gps.
    const std::string beside = called.substr(0, slash + 1);
    return ToolCommands{called, beside + "tarnwheel-gps"};
}

std::string ShellWord(const std::string& text) {
    const std::string plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._+-,:@%";
    // An empty text has to be quoted as well, or the word would vanish from the command line.
    // Blanks, $ and ~ are not in the list, so they lead to quotes.
    if (!text.empty() && text.find_first_not_of(plain) == std::string::npos) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ToolReport InitDirectory(const std::string& directory, const std::string& program,
                         const ToolCommands& commands) {
    ToolReport report;
    const char* const names[] = {"port.txt", "waypoints.txt", "zones.txt", "tarnwheel"};
    std::string present;
    for (const char* name : names) {
        if (Exists(JoinPath(directory, name))) {
            present += (present.empty() ? "" : ", ") + std::string(name);
        }
    }
    if (!present.empty()) {
        report.ok = false;
        report.error = directory + " holds " + present + " already; init writes only into a new " +
                       "directory and changed nothing";
        return report;
    }
    if (program.empty() || access(program.c_str(), X_OK) != 0) {
        report.ok = false;
        report.error = "no program at " + (program.empty() ? std::string("?") : program) +
                       " to link; init changed nothing";
        return report;
    }
    // As the program will be started there: by the path, links not resolved.
    char here[PATH_MAX];
    const std::string absolute = !directory.empty() && directory[0] == '/' ? directory
                                 : getcwd(here, sizeof here) != nullptr ? JoinPath(here, directory)
                                                                        : std::string();
    // The path is tidied as text alone, a/../b to b, without asking the file system, so links in
    // it stay as written.
    if (!FitsTheProgram(std::filesystem::path(absolute).lexically_normal().string())) {
        report.ok = false;
        report.error = TooLongForTheProgram(directory) + "; init changed nothing";
        return report;
    }
    // None of the files was there: a failure takes back what this run
    // wrote, so that the directory is as it was and init can run again.
    std::string written;
    // The names in written are parted by single spaces. With "port.txt zones.txt" the first search
    // stops at 8, the next starts at 9 and finds no space, so it is capped at the length, 18, and
    // the loop ends. The reason must already be in report.error, since this appends to it.
    const auto takeBack = [&] {
        std::size_t at = 0;
        while (at < written.size()) {
            const std::size_t space = std::min(written.find(' ', at), written.size());
            unlink(JoinPath(directory, written.substr(at, space - at)).c_str());
            at = space + 1;
        }
        report.ok = false;
        report.error += "; init changed nothing";
    };
    if (!LayOutProgramDirectory(directory, &written, &report.error)) {
        takeBack();
        return report;
    }
    const std::string link = JoinPath(directory, "tarnwheel");
    // The link is the last thing that can fail, so its name never has to be added to written for
    // the undo.
    if (symlink(program.c_str(), link.c_str()) != 0) {
        report.error = "cannot make the link " + link + ": " + std::strerror(errno);
        takeBack();
        return report;
    }
    report.summaries.push_back(directory + ": wrote " + written + " and the link tarnwheel -> " +
                               program);
    const std::string dir = ShellWord(directory);
    const std::string data = ShellWord(commands.data);
    report.summaries.push_back("Next steps:");
    report.summaries.push_back("  1. Link the receiver as COM6: ln -s /dev/ttyACM0 " +
                               ShellWord(JoinPath(directory, "COM6")) + "   (or /dev/ttyUSB0)");
    report.summaries.push_back("  2. Import your data: " + data + " import-cup FILE.cup --dir " +
                               dir + "; " + data + " import-openair FILE.txt --dir " + dir);
    report.summaries.push_back("  3. Check it and look at it: " + data + " check " + dir + "; " +
                               data + " map " + dir + " --png map.png");
    report.summaries.push_back("  4. Start: " + ShellWord(link) +
                               ", then press Start (without a "
                               "receiver: " +
                               ShellWord(commands.gps) + " fly --dir " + dir +
                               " --route B1.txt --link " + ShellWord(JoinPath(directory, "COM6")) +
                               ")");
    return report;
}
