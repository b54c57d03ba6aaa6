#include "app/program_directory.h"

#include "app/main_window.h"

#include <cwchar>

namespace {

// Length of text when it is shorter than limit, otherwise limit.
std::size_t BoundedLength(const wchar_t* text, std::size_t limit) {
    std::size_t length = 0;
    while (length < limit && text[length] != L'\0') {
        ++length;
    }
    return length;
}

} // namespace

bool GetProgramDirectory(const wchar_t* modulePath) {
    const std::size_t length = BoundedLength(modulePath, ProgramDirectoryCapacity);
    if (length == ProgramDirectoryCapacity) {
        ProgramDirectory[0] = L'\0';
        return false;
    }
    std::wmemcpy(ProgramDirectory, modulePath, length + 1);
    if (length == 0) {
        return true;
    }
    // Walk back from the last character to a backslash or the first
    // character, and end the text right after it.
    std::size_t stop = length - 1;
    while (stop > 0 && ProgramDirectory[stop] != L'\\') {
        --stop;
    }
    ProgramDirectory[stop + 1] = L'\0';
    return true;
}

bool BuildDataFilePath(const wchar_t* fileName, wchar_t (&path)[DataFilePathCapacity]) {
    const std::size_t directoryLength = BoundedLength(ProgramDirectory, ProgramDirectoryCapacity);
    const std::size_t nameLength = BoundedLength(fileName, DataFilePathCapacity);
    // Without a program directory (refused as too long, or not yet known) a
    // name alone would open a file wherever the process happens to run.
    if (directoryLength == 0 || directoryLength == ProgramDirectoryCapacity ||
        directoryLength + nameLength >= DataFilePathCapacity) {
        path[0] = L'\0';
        return false;
    }
    std::wmemcpy(path, ProgramDirectory, directoryLength);
    std::wmemcpy(path + directoryLength, fileName, nameLength + 1);
    return true;
}
