// The progress line of long work: drawn in place on a terminal (a
// pseudo-terminal here), nothing at all elsewhere.
#include "progress_line.h"
#include "render_program.h"
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Nine = 9 * 3600;

TEST(ProgressLine, DrawnInPlaceOnATerminalAndClearedAtTheEnd) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* terminal = fdopen(slave, "w");
    ASSERT_NE(terminal, nullptr);
    {
        ProgressLine line(terminal, "laying outlines");
        line.Update(0, 4); // nothing done yet: no rate to go by
        line.Update(4, 4); // the end is drawn however soon it comes
    }
    std::fclose(terminal);
    const std::string blank(36, ' ');
    EXPECT_EQ(ReadUntilClosed(master), "\rlaying outlines:   0% done, estimating left"
                                       "\rlaying outlines: 100% done, 0 s left       "
                                       "\r" +
                                           blank + "\r");
    close(master);
}

TEST(ProgressLine, NothingWhenNotATerminal) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        ProgressLine line(file, "render");
        line.Update(1, 2);
        line.Update(2, 2);
    }
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
}

// The real render with its standard error on a terminal shows its progress;
// written to a file (as every other render test does), it shows none.
TEST_F(RenderProgram, ShowsItsProgressOnATerminalOnly) {
    std::string recording;
    for (int second = 0; second < 20; ++second) {
        recording += Burst(Nine + second);
    }
    backend.WriteProgramFile("flight.log", recording);
    const std::string out = backend.ProgramDir() + "frames";
    const std::vector<std::string> arguments = {
        "render",        backend.ProgramDir() + "flight.log",
        "--dir",         backend.ProgramDir(),
        "--out",         out,
        "--no-animation"};
    ASSERT_EQ(Run(arguments), 0) << output;
    EXPECT_EQ(errors.find("% done"), std::string::npos) << errors;

    std::vector<std::string> command = {GPS_TOOL_EXECUTABLE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const TerminalRun run = RunOnTerminal(command, true);
    const std::string& shown = run.shown;
    const int status = run.status;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.rfind("\rrender: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("% done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
}

} // namespace
