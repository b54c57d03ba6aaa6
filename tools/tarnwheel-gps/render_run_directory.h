// The directory a rendering runs the program in: a fresh one of its own,
// holding a copy of the program directory's data files, so that what the
// program writes in flight never reaches the pilot's directory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// Room for the program directory's path in the program (with the file
// names it appends).
inline constexpr std::size_t ProgramPathRoom = 100;

// A fresh directory for the program to run in, in TMPDIR (or /tmp when that
// path is too long for the program), with a trailing '/'; empty when none
// could be made.
std::string MakeScratchDirectory();

// Copies the data files of the directory, without what the program writes
// in flight: the recording being rendered may be its raw-data.txt, and the
// pilot's logbook stays out of the rendered one.
bool CopyProgramData(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error);

// status.txt of the scratch directory naming its copy of the route, from
// its first point.
bool WriteRouteStatus(const std::string& scratch, const std::string& route, std::string* error);
