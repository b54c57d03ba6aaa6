// Directory names as check takes them: one holding a backslash is itself,
// not the directory the backslash would separate; one too long for the
// program is refused, as the program refuses it.
#include "data_tool_fixture.h"

namespace {

class DirectoryName : public DataToolDirectory {};

TEST_F(DirectoryName, CheckReadsTheDirectoryWithABackslashItWasGiven) {
    const std::string root = directory;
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
}

// 117 characters of path, with "/tarnwheel" 127, are what the program takes;
// init and check refuse one more.
TEST_F(DirectoryName, APathTooLongForTheProgramIsRefused) {
    const std::string root = directory;
    const std::string fits = root + "/" + std::string(117 - root.size() - 1, 'd');
    ASSERT_EQ(fits.size(), 117u);
    ASSERT_EQ(RunDataTool("init '" + fits + "'").exitCode, 0);
    const ProgramOutput clean = RunDataTool("check '" + fits + "'");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;

    const std::string deep = fits + "d";
    const std::string said = "tarnwheel-data: the path of " + deep +
                             " is too long for the program: at most 117 characters";
    const ProgramOutput init = RunDataTool("init '" + deep + "'");
    EXPECT_EQ(init.exitCode, 1);
    EXPECT_EQ(init.output, said + "; init changed nothing\n");
    EXPECT_FALSE(std::filesystem::exists(deep));
    // Relative, from beside it: the same path once made absolute.
    const ProgramOutput relative = RunCommand("cd '" + root + "' && " + DATA_TOOL_EXECUTABLE +
                                              " init ./" + deep.substr(root.size() + 1));
    EXPECT_EQ(relative.exitCode, 1) << relative.output;
    std::filesystem::create_directory(deep);
    const ProgramOutput check = RunDataTool("check '" + deep + "'");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.output, said + "\n");
}

} // namespace
