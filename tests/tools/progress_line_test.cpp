// The progress line of long work: drawn in place on a terminal (a
// pseudo-terminal here), nothing at all elsewhere.
#include "progress_line.h"
#include "render_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

constexpr int Nine = 9 * 3600;

// What the terminal side holds until the writer closes it.
std::string ReadAll(int master) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return text; // EIO once the other side is closed
        }
    }
}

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
    EXPECT_EQ(ReadAll(master), "\rlaying outlines:   0% done, estimating left"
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

    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<std::string> copies = {GPS_TOOL_EXECUTABLE};
        copies.insert(copies.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    const std::string shown = ReadAll(master);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.rfind("\rrender: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("% done, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
}

} // namespace
