// The first 20 messages of each kind let through, the rest only counted,
// for a reader whose messages go to several owners (one list per airspace):
// each kind past 20 names where its 20th went, so that its count can follow
// it there.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class MessageGate {
  public:
    // Whether the message is to be kept: one of the first 20 of its kind.
    // owner and at say where the caller keeps it.
    bool Pass(const std::string& message, std::size_t owner, std::size_t at);

    struct Overflow {
        std::size_t owner; // where the 20th of the kind was kept
        std::size_t at;
        std::string count; // "... and N more like this"
    };
    // The kinds past 20, the last kept first (so that inserting each count
    // right after its 20th leaves the places of the others as they are).
    std::vector<Overflow> Overflows() const;

  private:
    struct Kind {
        int count = 0;
        std::size_t owner = 0;
        std::size_t at = 0;
    };
    std::map<std::string, Kind> kinds_;
};
