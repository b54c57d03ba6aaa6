// The IGC header of export: pilot, glider type and glider id from the options
// and from pilot.txt, read back by igc-parser (from npm) and gpsbabel.
#include "data_tool_fixture.h"

#include "igc_header.h"
#include "support/nmea_sentence.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sstream>
#include <vector>

namespace {

// Ten fixes a second apart, each with the RMC sentence that dates it.
std::string RawData() {
    std::string raw;
    for (int s = 0; s < 10; ++s) {
        // 36000 seconds are 10:00:00, the same time as the RMC sentence below gives with its 1000
        // and the two-digit second. The two must stay in step, so that each fix gets its date.
        raw += GgaSentence(36000 + s, 46.5 + s * 0.0001, 7.25, 1, 1100.0);
        char body[96];
        // The date field is day, month, year: 221226 is 22 December 2026, which the tests expect
        // again in the HFDTE record and from igc-parser.
        std::snprintf(body, sizeof body,
                      "GPRMC,1000%02d,A,4630.000,N,00715.000,E,50.0,0.0,221226,,", s);
        raw += FramedSentence(body) + "\n";
    }
    return raw;
}

std::vector<std::string> IgcLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // getline takes the line feed, and this cuts the carriage return before it, so that whole
        // records compare equal. Without a carriage return, find gives npos and the line stays
        // whole.
        lines.push_back(line.substr(0, line.find('\r')));
    }
    return lines;
}

// igc-parser installed once into the build tree; empty when npm cannot
// fetch it (no npm, no registry).
std::string IgcParserModule() {
    const std::string prefix = NPM_TOOLS_DIR;
    const std::string module = prefix + "/node_modules/igc-parser";
    // A package already in the build tree is used as it is, so later runs need no network.
    if (!std::filesystem::exists(module + "/package.json")) {
        // The command's result is not looked at: whether package.json exists afterwards decides.
        // The timeout keeps an unreachable registry from holding the test for more than three
        // minutes.
        RunCommand("timeout 180 npm install --prefix " + prefix +
                   " --no-audit --no-fund --loglevel=error igc-parser@2.0.0");
    }
    return std::filesystem::exists(module + "/package.json") ? module : "";
}

class IgcHeaderExport : public DataToolDirectory {
  protected:
    void SetUp() override {
        DataToolDirectory::SetUp();
        Write("raw-data.txt", RawData());
    }
};

TEST_F(IgcHeaderExport, OptionsOverPilotFileReadBackByIgcParserAndGpsbabel) {
    // The file has a comment, an empty line and all three keys. Its glider-id differs from the one
    // on the command line, so the output shows which of the two won.
    Write(IgcHeaderFileName, "# the pilot and glider of the IGC files\n"
                             "pilot = Jane Doe\n"
                             "glider-type = ASK 21\n"
                             "\n"
                             "glider-id = HB-1234\n");
    const std::string igc = PathOf("out.igc");
    const ProgramOutput out =
        RunDataTool("export " + directory + " --igc " + igc + " --glider-id D-5678");
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("IGC header: pilot Jane Doe, glider type ASK 21, glider id D-5678\n"),
              std::string::npos)
        << out.output;
    const std::vector<std::string> lines = IgcLines(Read("out.igc"));
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 4), "AXTW"); // the A record first
    // The order is checked along with the values: date, pilot, glider type, glider id. The first
    // two values from pilot.txt stay although an option replaces the third.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5),
              (std::vector<std::string>{"HFDTE221226", "HFPLTPILOTINCHARGE:Jane Doe",
                                        "HFGTYGLIDERTYPE:ASK 21", "HFGIDGLIDERID:D-5678"}));

    // gpsbabel keeps the header records in the track's description.
    const ProgramOutput babel = RunCommand("gpsbabel -i igc -f " + igc + " -o gpx -F -");
    ASSERT_EQ(babel.exitCode, 0) << babel.output;
    // In the description a ~ stands between the records, so the match also shows that each value
    // ends where its record does.
    EXPECT_NE(babel.output.find("~HFPLTPILOTINCHARGE:Jane Doe~HFGTYGLIDERTYPE:ASK "
                                "21~HFGIDGLIDERID:D-5678~"),
              std::string::npos)
        << babel.output;

    const std::string module = IgcParserModule();
    if (module.empty()) {
        // The skip leaves the test here, so checks that do not need igc-parser belong above it. A
        // failure up there is still reported.
        GTEST_SKIP() << "npm could not fetch igc-parser: the registry is out of reach";
    }
    // The script prints one JSON object and nothing else. Other text in the output would make
    // fromJson return an empty document, and the comparisons below would then fail against empty
    // strings.
    const ProgramOutput parsed = RunCommand(
        "node -e \"const parser = require('" + module +
        "'); const flight = parser.parse(require('fs').readFileSync('" + igc +
        "', 'utf8')); console.log(JSON.stringify({pilot: flight.pilot, gliderType: "
        "flight.gliderType, registration: flight.registration, date: flight.date, fixes: "
        "flight.fixes.length}))\"");
    ASSERT_EQ(parsed.exitCode, 0) << parsed.output;
    const QJsonObject flight =
        QJsonDocument::fromJson(QByteArray::fromStdString(parsed.output)).object();
    EXPECT_EQ(flight["pilot"].toString(), "Jane Doe") << parsed.output;
    EXPECT_EQ(flight["gliderType"].toString(), "ASK 21");
    EXPECT_EQ(flight["registration"].toString(), "D-5678");
    EXPECT_EQ(flight["date"].toString(), "2026-12-22");
    // One fix for each GGA sentence: the ten RMC sentences add the date but no fixes of their own.
    EXPECT_EQ(flight["fixes"].toInt(), 10);
}

TEST_F(IgcHeaderExport, WithoutValuesTheRecordsStandBlankAndTheSummarySaysHowToSetThem) {
    const ProgramOutput out = RunDataTool("export " + directory + " --igc " + PathOf("out.igc"));
    // Missing values are no error: the export succeeds and only its summary mentions them.
    ASSERT_EQ(out.exitCode, 0) << out.output;
    EXPECT_NE(out.output.find("pilot not given"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("pilot.txt set them"), std::string::npos) << out.output;
    const std::vector<std::string> lines = IgcLines(Read("out.igc"));
    ASSERT_GT(lines.size(), 5u);
    // The records keep their places when blank: after the A record and the date, the pilot is at
    // index 2 and the glider id at index 4.
    EXPECT_EQ(lines[2], "HFPLTPILOTINCHARGE:");
    EXPECT_EQ(lines[4], "HFGIDGLIDERID:");
}

// A value that would end its record early or start another is refused, on
// the command line (status 2) and in pilot.txt (status 1), and nothing is
// written.
TEST_F(IgcHeaderExport, ValuesThatWouldChangeTheRecordsAreRefused) {
    // The empty value and the umlauts are accepted. Among the refused, the line feed case would
    // put B1200004630000N on a line of its own, where a reader takes it for a fix.
    const struct {
        const char* value;
        bool held;
    } values[] = {
        {"Jürg Müller", true},
        {"HB-1234", true},
        {"", true},
        {"Jane\nB1200004630000N", false},
        {"Jane\rDoe", false},
        {"Jane\tDoe", false},
        {"A$B", false},
        {"A*B", false},
        {"A~B", false},
        {"A\\B", false},
        {"A!B", false},
        {"A^B", false},
    };
    for (const auto& v : values) {
        std::string why;
        EXPECT_EQ(IsIgcHeaderValue(v.value, &why), v.held) << v.value;
    }
    std::string why;
    // An x is harmless in itself, so only the length, one past the limit, can cause the refusal.
    EXPECT_FALSE(IsIgcHeaderValue(std::string(MaxIgcHeaderValue + 1, 'x'), &why));

    const ProgramOutput option =
        RunDataTool("export " + directory + " --igc " + PathOf("out.igc") + " --pilot 'A*B'");
    EXPECT_EQ(option.exitCode, 2) << option.output;
    EXPECT_NE(option.output.find("--pilot"), std::string::npos) << option.output;

    // The first file fails for its key, written with an underscore instead of a hyphen, as the
    // value D-5678 is accepted elsewhere. The second holds a control character; the space after
    // \x01 also ends the escape, since the D of Doe would count as a hex digit.
    for (const char* file : {"pilot = Jane\n glider_id = D-5678\n", "pilot = Jane\x01 Doe\n"}) {
        Write(IgcHeaderFileName, file);
        const ProgramOutput out =
            RunDataTool("export " + directory + " --igc " + PathOf("out.igc"));
        EXPECT_EQ(out.exitCode, 1) << out.output;
        // The message must begin its complaint with the full path of pilot.txt, so that the user
        // knows which file to mend.
        EXPECT_NE(out.output.find(PathOf(IgcHeaderFileName) + ":"), std::string::npos)
            << out.output;
    }
    // All three refused runs were given this same path, so one check at the end covers them.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.igc")));
}

} // namespace
