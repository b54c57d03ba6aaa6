// check in a directory whose name holds a backslash: the files checked are
// its own, not those of the directory the backslash would separate.
#include "data_tool_fixture.h"

namespace {

TEST(BackslashDirectory, CheckReadsTheDirectoryItWasGiven) {
    char pattern[] = "/tmp/tarnwheel-data-backslash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string odd = root + "/a\\b";
    std::filesystem::create_directories(odd);
    std::filesystem::create_directories(root + "/a/b");
    const auto write = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    write(odd + "/waypoints.txt", "BADNUM 46.5x 7.25 R\nPASS 46.6 7.3 R\n");
    write(odd + "/B1.txt", "BADNUM\nPASS\n");
    // The route's path as the program stores it: the backslash within the
    // name as U+10FF5C.
    std::string stored;
    for (char c : odd + "/B1.txt") {
        stored += c == '/'    ? std::string("\\")
                  : c == '\\' ? std::string("\xF4\x8F\xBD\x9C")
                              : std::string(1, c);
    }
    write(odd + "/status.txt", "Route\n" + stored + "\nNext wpt\n1\n");
    write(root + "/a/b/waypoints.txt", "GOOD 46.5 7.25 R\n");

    const ProgramOutput result = RunDataTool("check '" + odd + "'");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(odd + "/waypoints.txt:1: latitude \"46.5x\""), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("which is missing"), std::string::npos) << result.output;
    std::filesystem::remove_all(root);
}

} // namespace
