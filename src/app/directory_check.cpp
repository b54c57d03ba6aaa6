#include "app/directory_check.h"

#include "app/main_window.h"
#include "platform/data_directory.h"
#include "platform/win_ui.h"

namespace {

bool ReadOnlySaid = false;

// The files a run appends to in flight. status.txt is rewritten through a
// new file renamed over it, which needs only the directory, so a status.txt
// of mode 444 is no reason for the box.
const wchar_t* const AppendedFiles[] = {L"logbook.txt", L"raw-data.txt", nullptr};

} // namespace

void CheckProgramDirectory(HWND dialog) {
    if (ProgramDirectory[0] == L'\0') {
        return;
    }
    RemoveStaleTemporaryFiles(ProgramDirectory);
    if (!ReadOnlySaid && !CanWriteDataFiles(ProgramDirectory, AppendedFiles)) {
        ReadOnlySaid = true;
        MessageBoxW(dialog, ReadOnlyDirectoryText, ReadOnlyDirectoryCaption, MB_OK);
    }
}

void ResetDirectoryCheck() {
    ReadOnlySaid = false;
}
