// The folder a rendering goes into. It takes the rendered flight's logbook,
// raw data and route status, so it must not be where the pilot's own live:
// a program directory, or any folder holding its files, is refused; a folder
// of an earlier rendering (marked by its summary file) may be rendered into
// again.
#pragma once

#include <filesystem>
#include <string>

// The summary a rendering leaves in its folder.
inline constexpr const char* RenderSummaryName = "render.txt";

// True when out may take the rendering of recording with the data of
// directory; otherwise false, with the reason in error. out need not exist.
bool OutputFolderAllowed(const std::filesystem::path& out, const std::filesystem::path& directory,
                         const std::filesystem::path& recording, std::string* error);

// What the rendering writes beside its frames: the run's logbook, raw data
// and route status.
inline constexpr const char* RunFiles[] = {"logbook.txt", "raw-data.txt", "status.txt"};

// Whether name is a file the rendering writes into its folder.
bool IsRenderedFileName(const std::string& name);
// Whether name is one of the RunFiles.
bool IsRunFile(const std::string& name);
