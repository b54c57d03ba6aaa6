// The simulator's end of the serial line: a pseudo-terminal whose slave side
// the system opens as its port, through a symbolic link such as COM6 in its
// program directory.
#pragma once

#include <string>

class SimTerminal {
  public:
    SimTerminal() = default;
    ~SimTerminal(); // removes the link and closes the terminal
    SimTerminal(const SimTerminal&) = delete;
    SimTerminal& operator=(const SimTerminal&) = delete;

    // Creates the pseudo-terminal, its slave side raw (no echo back to us,
    // no line editing) and held open here too, so that the line stays up
    // while the system closes and reopens its port. The master side does
    // not block: what nobody reads is lost.
    bool Open(std::string* error);
    // Makes path a symbolic link to the slave side. An existing symbolic
    // link there is replaced (replaced says to what it pointed) and put
    // back by Unlink; anything else at path is left alone and refused.
    bool Link(const std::string& path, std::string* replaced, std::string* error);
    // Takes the link away, if it still points to this terminal: the link it
    // replaced is put back as it was, or none is left. A link that points
    // elsewhere since is somebody else's and stays.
    void Unlink();
    // Whether the other side has taken bytes from the line (read or purged
    // them) since the last call: the bytes waiting for it are fewer than
    // they were then. Only a reader makes them fewer.
    bool LineWasRead();
    // Waits until nothing sent waits on the line any more (the other side
    // has read it), for at most the given seconds or until a stop request:
    // closing the line discards what is still waiting.
    void WaitUntilDrained(double seconds);

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return linkPath_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
    // What a link replaced at the path pointed to, as it was written; empty
    // when there was none (a link's target never is).
    std::string replacedTarget_;
    int waitingBefore_ = 0;
};
