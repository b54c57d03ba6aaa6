// A pseudo-terminal standing in for a GPS receiver: the test writes to the
// master side, the program opens the slave side as its serial port.
#pragma once

#include <string>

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
