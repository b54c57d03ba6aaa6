#include "app/directory_check.h"

#include "app/main_window.h"
#include "platform/data_directory.h"
#include "platform/win_ui.h"

namespace {

bool ReadOnlySaid = false;

// The files a run writes: appended in flight, rewritten at the end.
const wchar_t* const WrittenFiles[] = {L"logbook.txt", L"raw-data.txt", L"status.txt", nullptr};

} // namespace

void CheckProgramDirectory(HWND dialog) {
    if (ProgramDirectory[0] == L'\0') {
        return;
    }
    RemoveStaleTemporaryFiles(ProgramDirectory);
    if (!ReadOnlySaid && !CanWriteDataFiles(ProgramDirectory, WrittenFiles)) {
        ReadOnlySaid = true;
        MessageBoxW(dialog, ReadOnlyDirectoryText, ReadOnlyDirectoryCaption, MB_OK);
    }
}

void ResetDirectoryCheck() {
    ReadOnlySaid = false;
}
