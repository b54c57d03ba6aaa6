// The shared option grammar, argument by argument: what each program's
// table of cases shows as a whole, here at the edges.
#include "option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs argument lists through OptionReader and compares what comes back with expected text. Read
// turns each list into an argv, calls Next until End and flattens every result to one string, so a
// case is just two lists of words. The parameterized test covers the grammar this way; the last
// test asks AsksForHelp on fresh readers instead. Both share this table, which has at least one
// option for each value rule.
const KnownOption Table[] = {{"--help", NoValue},
                             {"--dir", NeedsValue},
                             {"--radius", NeedsValue},
                             {"--dry-run", NoValue},
                             {"--gpsd", MayTakeValue}};
constexpr std::size_t TableSize = sizeof Table / sizeof Table[0];

// Each argument read, as "NAME=VALUE" for an option, "VALUE" for a
// positional and "error: TEXT" for an error, up to the end.
std::vector<std::string> Read(std::vector<std::string> words) {
    // The reader starts at index 1, so this word only fills slot 0. It must go in before the
    // pointers are taken, since inserting moves the strings.
    words.insert(words.begin(), "program");
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers reach into words, which must stay unchanged until reading ends. No null
        // pointer closes the list, so the count is its only bound.
        argv.push_back(word.data());
    }
    OptionReader reader(static_cast<int>(argv.size()), argv.data(), 1, Table, TableSize);
    std::vector<std::string> read;
    // Only End leaves the loop. An error is recorded and reading goes on, which is how one case
    // can list six errors.
    for (;;) {
        std::string name;
        std::string value;
        std::string error;
        const ArgumentKind kind = reader.Next(&name, &value, &error);
        if (kind == ArgumentKind::End) {
            return read;
        }
        // An option without a value and one with an empty value look alike here: --gpsd and
        // --gpsd= both give "--gpsd=".
        read.push_back(kind == ArgumentKind::Option       ? name + "=" + value
                       : kind == ArgumentKind::Positional ? value
                                                          : "error: " + error);
    }
}

struct ReaderCase {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> read;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of ReaderCase.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class OptionReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(OptionReaderTest, ReadsEachArgument) {
    EXPECT_EQ(Read(GetParam().words), GetParam().read);
}

// In OptionalValue the first --gpsd takes host:1, while the second leaves --dir alone because it
// is an option. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Grammar, OptionReaderTest,
    ::testing::Values(
        ReaderCase{"ValueApartOrJoined",
                   {"--dir", "a", "--dir=b", "--dir=", "--radius=x=y"},
                   {"--dir=a", "--dir=b", "--dir=", "--radius=x=y"}},
        // A separate value is taken whatever it looks like: --dir -, --dir -x.
        ReaderCase{
            "ValueThatLooksLikeAnOption", {"--dir", "-", "--dir", "-x"}, {"--dir=-", "--dir=-x"}},
        ReaderCase{"DashIsAnArgument", {"-", "file"}, {"-", "file"}},
        ReaderCase{"EndOfOptions", {"--", "-h", "--dir", "-"}, {"-h", "--dir", "-"}},
        ReaderCase{"ShortHelp", {"-h"}, {"--help="}},
        ReaderCase{"Missing", {"--radius"}, {"error: --radius needs a value"}},
        ReaderCase{"NoValueTakesNone", {"--dry-run=1"}, {"error: --dry-run takes no value"}},
        ReaderCase{"OptionalValue",
                   {"--gpsd", "host:1", "--gpsd", "--dir", "d", "--gpsd=", "--gpsd"},
                   {"--gpsd=host:1", "--gpsd=", "--dir=d", "--gpsd=", "--gpsd="}},
        ReaderCase{"Slips",
                   {"--radus", "--rad", "-dir", "--dry_run", "--bogus=1", "-x"},
                   {"error: unknown option --radus; did you mean --radius?",
                    "error: unknown option --rad; did you mean --radius?",
                    "error: unknown option -dir; did you mean --dir?",
                    "error: unknown option --dry_run; did you mean --dry-run?",
                    "error: unknown option --bogus", "error: unknown option -x"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(OptionReader, HelpWinsWhereverItStands) {
    std::vector<std::string> words = {"program", "--bogus", "file", "--dir", "-h", "--help"};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // --dir takes -h as its value; the --help after it asks for help.
    EXPECT_TRUE(OptionReader(6, argv.data(), 1, Table, TableSize).AsksForHelp());
    // With a count of 5 the final --help is out of reach, and -h is already spent as the value of
    // --dir.
    EXPECT_FALSE(OptionReader(5, argv.data(), 1, Table, TableSize).AsksForHelp());
}

} // namespace
