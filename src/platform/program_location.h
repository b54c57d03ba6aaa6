// Where the program keeps its files: the directory of the executable as it
// was started (a link in a flight directory uses the files beside the link),
// the directory of --dir, or, for an installed copy, a directory of the
// user's own. The answer is the path that GetModuleFileNameW reports, so the
// system derives its program directory from it as it always does.
#pragma once

#include <string>

struct ProgramLocation {
    std::string modulePath; // the executable's name inside the program directory
    std::string notice;     // one line for standard error, or empty
};

// executablePath: the absolute path of the executable, links not resolved;
// directoryOption: the --dir value, or empty. With --dir the executable's
// name is placed in that directory (made absolute from the working
// directory). Otherwise the executable's directory is used unless it is not
// writable and holds no port.txt: then $XDG_DATA_HOME/tarnwheel (by default
// ~/.local/share/tarnwheel), laid out when files are missing; the notice
// says what was laid out, or why it could not be.
ProgramLocation LocateProgram(const std::string& executablePath,
                              const std::string& directoryOption);

// The user's home: HOME when it is absolute, else the account's home from
// passwd when that is; empty when neither is.
std::string HomeDirectory();

// Whether the user may make files in the directory. For root, whom the
// permission bits do not stop, a directory nobody may write to counts as not
// writable, so an installed copy behaves the same for every user.
bool IsWritableDirectory(const std::string& directory);

// $XDG_DATA_HOME/tarnwheel, or $HOME/.local/share/tarnwheel. Each counts
// only when it is an absolute path; a relative or empty HOME gives way to
// the home directory of the user's account. Empty when none is absolute.
std::string UserProgramDirectory();
