/*
 * Opens pseudo-terminals for two uses: PseudoTerminal owns a master descriptor and names the slave
 * for others to open, while RunOnTerminal starts a child on a terminal of its own and collects its
 * output through ReadUntilClosed.
 */
#include "support/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        if (master_ >= 0) {
            close(master_);
        }
        // Marks the object as not open, so the destructor does not close the descriptor twice.
        master_ = -1;
        return;
    }
    slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0) {
        close(master_);
    }
}

bool PseudoTerminal::Send(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from what was sent.
        const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ReadUntilClosed(int master) {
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

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, bool outputToNull) {
    // execv wants writable char pointers. They point into these copies, which must not change
    // before the call.
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& argument : copies) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        ADD_FAILURE() << "no pseudo-terminal for " << argv[0];
        return {};
    }
    if (pid == 0) {
        if (outputToNull) {
            std::freopen("/dev/null", "w", stdout);
        }
        // No PATH search is made, so argv[0] must be a path.
        execv(pointers[0], pointers.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    TerminalRun run;
    // Read before waiting: a child that fills the terminal's buffer would otherwise block and
    // never end.
    run.shown = ReadUntilClosed(master);
    waitpid(pid, &run.status, 0);
    close(master);
    return run;
}
