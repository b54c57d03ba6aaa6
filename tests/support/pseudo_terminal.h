// A pseudo-terminal standing in for a GPS receiver: the test writes to the
// master side, the program opens the slave side as its serial port. And a
// program run on a pseudo-terminal, as on a user's terminal.
#pragma once

#include <string>
#include <vector>

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsOpen() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    // Writes all the bytes to the master side.
    bool Send(const std::string& bytes) const;

  private:
    int master_ = -1;
    std::string slavePath_;
};

// What the master side holds until the slave side is closed.
std::string ReadUntilClosed(int master);

// A program run to its end with a new pseudo-terminal as its controlling
// terminal and its standard input, output and error (standard output on
// /dev/null instead when asked): what the terminal showed, and the status
// waitpid gave (-1 when the program could not be started).
struct TerminalRun {
    std::string shown;
    int status = -1;
};
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, bool outputToNull = false);
