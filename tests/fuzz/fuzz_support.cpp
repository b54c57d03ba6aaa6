#include "fuzz/fuzz_support.h"

#include "app/main_dialog.h"
#include "app/main_window.h"

#include <fstream>
#include <iterator>
#include <vector>

void InitFuzzEnvironment(int* argc, char*** argv) {
    InitTestEnvironment(*argc, *argv);
}

std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream file(std::string(TARNWHEEL_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteSampleProgramDirectory(const TestBackend& backend) {
    static const char* const names[] = {"port.txt", "waypoints.txt", "zones.txt",
                                        "B0.txt",   "B1.txt",        "B2.txt"};
    static const std::vector<std::string> contents = [] {
        std::vector<std::string> read;
        for (const char* name : names) {
            read.push_back(ReadSourceFile(std::string("data/sample/") + name));
        }
        return read;
    }();
    for (std::size_t i = 0; i < contents.size(); ++i) {
        backend.WriteProgramFile(names[i], contents[i]);
    }
}

std::string StatusNaming(const TestBackend& backend, const char* routeFile, int nextPoint) {
    std::string path;
    for (const wchar_t c : backend.PlatformProgramDir()) {
        path += static_cast<char>(c); // the temporary directory's name is ASCII
    }
    return "Route\n" + path + routeFile + "\nNext wpt\n" + std::to_string(nextPoint) + "\n";
}

void PressStart(TestBackend& backend) {
    backend.SetDialogProc(MainDialogProc);
    CyclePeriod = NavigationCyclePeriod;
    backend.Send(WM_INITDIALOG);
    backend.Send(WM_COMMAND, ControlStart);
}

std::wstring WidenBytes(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<wchar_t>(data[i]);
    }
    return text;
}
