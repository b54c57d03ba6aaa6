#include "message_list.h"

#include "input_quote.h"

void MessageList::Add(const std::string& message) {
    Kind& kind = kinds_[CountedKind(message, kinds_)];
    ++kind.count;
    if (kind.count <= MaxMessagesOfOneKind) {
        if (kind.count == MaxMessagesOfOneKind) {
            kind.at = lines_.size();
        }
        lines_.push_back(message);
        return;
    }
    const std::string counted = MoreLikeThis(kind.count - MaxMessagesOfOneKind);
    if (kind.count > MaxMessagesOfOneKind + 1) {
        lines_[kind.at] = counted;
        return;
    }
    // The count goes right after the 20th; lines after it move down one,
    // and so do the counts of other kinds among them.
    const std::size_t at = kind.at + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), counted);
    for (auto& [otherName, other] : kinds_) {
        if (other.at >= at) {
            ++other.at;
        }
    }
    kind.at = at;
}
