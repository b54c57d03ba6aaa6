// Messages gathered while a file is read, in bounded memory however many
// lines go wrong: at most 20 of one kind are kept, the 20th followed by one
// line "... and N more like this" that counts the rest.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class MessageList {
  public:
    void Add(const std::string& message);
    // The messages kept and the counts, in the order they came.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    struct Kind {
        int count = 0;
        // Index of its 20th message, then of its "... and N more" line.
        std::size_t at = 0;
    };
    std::vector<std::string> lines_;
    std::map<std::string, Kind> kinds_;
};
