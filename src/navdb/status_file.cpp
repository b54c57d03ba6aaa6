#include "navdb/status_file.h"

#include "app/program_directory.h"
#include "navdb/data_line.h"
#include "navdb/route_file.h"
#include "platform/win_crt.h"

#include <cwchar>

bool RouteStatusTaken = false;

void WriteStatusFile() {
    wchar_t path[DataFilePathCapacity];
    if (!RouteStatusTaken || !BuildDataFilePath(L"status.txt", path)) {
        return;
    }
    std::FILE* file = _wfopen(path, L"w");
    if (file == nullptr) {
        return;
    }
    std::fputws(L"Route\n", file);
    if (ActiveRoute.active) {
        std::fputws(ActiveRoute.fileName, file);
        std::fputws(L"\n", file);
        std::fputws(L"Next wpt\n", file);
        wchar_t number[16];
        _snwprintf(number, 16, L"%d\n", ActiveRoute.nextPoint);
        std::fputws(number, file);
    } else {
        std::fputws(L"NO\n", file);
    }
    CloseDataFile(file);
}

bool ReadStatusFile() {
    wchar_t path[DataFilePathCapacity];
    if (!BuildDataFilePath(L"status.txt", path)) {
        return false;
    }
    std::FILE* file = _wfopen(path, L"r");
    if (file == nullptr) {
        return false;
    }
    // Lines are taken by position: 1 "Route", 2 the path, 3 "Next wpt", 4
    // the next point.
    wchar_t line[DataLineCapacity];
    ReadDataLine(file, line, DataLineCapacity);
    if (!ReadDataLine(file, line, DataLineCapacity)) {
        std::fclose(file);
        return false;
    }
    // Only the line end goes: a last line without one keeps its path whole.
    // A CR before the end goes too (CR LF reads as LF already; this is the
    // lone CR that ends a last line), since no path ends in one.
    std::size_t length = std::wcslen(line);
    if (length > 0 && line[length - 1] == L'\n') {
        --length;
        line[length] = L'\0';
    }
    if (length > 0 && line[length - 1] == L'\r') {
        --length;
        line[length] = L'\0';
    }
    // A path cut to fit would name another file.
    if (length >= RouteFileNameCapacity) {
        ActiveRoute.fileName[0] = L'\0';
        std::fclose(file);
        return false;
    }
    std::wmemcpy(ActiveRoute.fileName, line, length + 1);
    if (ActiveRoute.fileName[0] == L'N') {
        std::fclose(file);
        return false;
    }
    ReadDataLine(file, line, DataLineCapacity);
    ActiveRoute.nextPoint = ReadDataLine(file, line, DataLineCapacity) ? _wtol(line) : 0;
    std::fclose(file);
    return true;
}

void ResetRouteStatus() {
    RouteStatusTaken = false;
}
