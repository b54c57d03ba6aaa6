// What the fuzz targets share: the Qt pieces and the locale the program runs
// with, the sample program directory laid out on a test backend, a fresh
// temporary directory for one input, and the bytes of an input widened as
// the cycle widens what it receives.
#pragma once

#include "support/test_backend.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Called once from LLVMFuzzerInitialize.
void InitFuzzEnvironment(int* argc, char*** argv);

// A file of the project's sources (data/sample/port.txt, ...); empty when
// it cannot be read.
std::string ReadSourceFile(const std::string& relativePath);

// Writes port.txt, waypoints.txt, zones.txt and the route files of
// data/sample into the backend's program directory.
void WriteSampleProgramDirectory(const TestBackend& backend);

// status.txt naming the route file of the program directory, flying to
// route point nextPoint.
std::string StatusNaming(const TestBackend& backend, const char* routeFile, int nextPoint);

// Presses Start on the main dialog, as the pilot would; the first cycle is
// posted, not yet run.
void PressStart(TestBackend& backend);

// Aborts, naming the broken rule, unless the system's tables and states
// hold what the system allows: the fix state one of its three values, the
// countdowns between 0 and 2, the tables within their capacities, an active
// route of two points or more flown on one of its legs, the cycle's text at
// most 1023 characters.
void CheckSystemState();

// One character per byte, of the same value, as the cycle widens the text it
// received; terminated.
std::wstring WidenBytes(const std::uint8_t* data, std::size_t size);

// A fresh temporary directory for one input, removed with the object.
class FuzzDirectory {
  public:
    FuzzDirectory();
    ~FuzzDirectory();
    FuzzDirectory(const FuzzDirectory&) = delete;
    FuzzDirectory& operator=(const FuzzDirectory&) = delete;

    bool IsMade() const { return !path_.empty(); }
    const std::string& Path() const { return path_; } // without a trailing '/'
    // Writes the bytes as the file of that name in the directory.
    void Write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};
