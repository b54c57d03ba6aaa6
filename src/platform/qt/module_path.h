// The executable's path as the program was started, for GetModuleFileNameW.
#pragma once

#include <string>

// The absolute path of the executable named by argv[0]: a relative path is
// taken from the working directory, a bare name is looked up in PATH. Links
// are not resolved, so that an executable linked into a program directory
// finds its data files there. Falls back to /proc/self/exe when argv[0] does
// not name an executable file.
std::string ExecutablePathFromArgument(const char* argument);
