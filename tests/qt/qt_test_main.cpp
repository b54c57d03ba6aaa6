// Entry of the Qt backend's tests: a QApplication on the offscreen platform
// (the backend's window needs widgets), the program's locale, and a private
// runtime directory so that no test meets a running copy of the program.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char runtime[] = "/tmp/tarnwheel-qt-test-XXXXXX";
    if (mkdtemp(runtime) == nullptr) {
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    QApplication application(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
    return result;
}
