// The program's command line: what each argument list asks for, and the
// one-line reason when it is wrong.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One argument list and what parsing it must give. A zoom of 0 and an empty directory mean that
// the option was not given. When ok is false, only error is compared, and help, version, directory
// and zoom are mere fillers.
struct Case {
    const char* name;
    std::vector<std::string> arguments; // after the program's name
    bool ok;
    bool help;
    bool version;
    std::string directory;
    int zoom;
    std::string error;
};

// GoogleTest finds this function through the namespace of Case and uses it to show a parameter in
// its messages; without it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, ReadsTheArguments) {
    const Case& c = GetParam();
    std::vector<std::string> words{"tarnwheel"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // The pointers lead into the strings of words, so words must be complete before they are
    // taken: a later insert could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // C and C++ promise main a null pointer at argv[argc]. It is added here too, but the count
    // passed on is words.size(), which leaves it out.
    argv.push_back(nullptr);
    CommandLine commandLine;
    std::string error;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(words.size()), argv.data(), &commandLine, &error),
              c.ok);
    // Compared in both outcomes: a successful parse must leave the error text empty.
    EXPECT_EQ(error, c.error);
    if (c.ok) {
        EXPECT_EQ(commandLine.help, c.help);
        EXPECT_EQ(commandLine.version, c.version);
        EXPECT_EQ(commandLine.directory, c.directory);
        EXPECT_EQ(commandLine.zoom, c.zoom);
    }
}

// The same text answers a missing value, 0, 17, 2.5 and +2, so the accepted form is plain digits
// within the range.
const std::string ZoomError = "--zoom needs a whole number from 1 to 16";

// Parsing goes from left to right: --help ends it, so the --bogus behind it is not reported. An
// option must match in full, so --directory is not taken for --dir, while the near miss --zom
// brings a suggestion. After "--" nothing counts as an option, and --zoom there is an unexpected
// argument. The lambda makes each name part of a test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        Case{"Nothing", {}, true, false, false, "", 0, ""},
        Case{"Help", {"--help"}, true, true, false, "", 0, ""},
        Case{"ShortHelp", {"-h"}, true, true, false, "", 0, ""},
        Case{"Version", {"--version"}, true, false, true, "", 0, ""},
        Case{"HelpBeforeAnythingWrong", {"--help", "--bogus"}, true, true, false, "", 0, ""},
        Case{"Directory", {"--dir", "/srv/flight"}, true, false, false, "/srv/flight", 0, ""},
        Case{"DirectoryJoined", {"--dir=flight one"}, true, false, false, "flight one", 0, ""},
        Case{"DirectoryAndZoom", {"--zoom", "3", "--dir", "d"}, true, false, false, "d", 3, ""},
        Case{"ZoomJoined", {"--zoom=16"}, true, false, false, "", 16, ""},
        Case{"DirectoryMissing", {"--dir"}, false, false, false, "", 0, "--dir needs a directory"},
        Case{"DirectoryEmpty", {"--dir="}, false, false, false, "", 0, "--dir needs a directory"},
        Case{"ZoomMissing", {"--zoom"}, false, false, false, "", 0, ZoomError},
        Case{"ZoomZero", {"--zoom", "0"}, false, false, false, "", 0, ZoomError},
        Case{"ZoomTooLarge", {"--zoom", "17"}, false, false, false, "", 0, ZoomError},
        Case{"ZoomNotWhole", {"--zoom", "2.5"}, false, false, false, "", 0, ZoomError},
        Case{"ZoomSigned", {"--zoom", "+2"}, false, false, false, "", 0, ZoomError},
        Case{"Unknown",
             {"--bogus"},
             false,
             false,
             false,
             "",
             0,
             "unknown option --bogus (try --help)"},
        Case{"PrefixOfAnOption",
             {"--directory", "d"},
             false,
             false,
             false,
             "",
             0,
             "unknown option --directory (try --help)"},
        Case{
            "Bare", {"flight"}, false, false, false, "", 0, "unknown argument flight (try --help)"},
        Case{"Misspelt",
             {"--zom=2"},
             false,
             false,
             false,
             "",
             0,
             "unknown option --zom; did you mean --zoom?"},
        Case{"EndOfOptions", {"--zoom", "2", "--"}, true, false, false, "", 2, ""},
        Case{"ArgumentAfterTheEnd",
             {"--", "--zoom"},
             false,
             false,
             false,
             "",
             0,
             "unexpected argument --zoom (try --help)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CommandLineUsage, ListsTheOptionsAndTheKeys) {
    const std::string usage = CommandLineUsage();
    // Each item is searched for as a piece of the text, so wording and layout may change freely as
    // long as these options, keys and the variable are still mentioned.
    for (const char* item : {"--dir DIR", "--zoom N", "--help", "--version", "zoom in", "zoom out",
                             "Start", "Route", "Escape", "XDG_DATA_HOME"}) {
        EXPECT_NE(usage.find(item), std::string::npos) << item;
    }
}

} // namespace
