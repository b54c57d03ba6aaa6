/*
 * Counts messages by kind and tells the caller which to keep. Pass notes the place of each kind's
 * 20th; Overflows turns what came after it into lines to insert there.
 */
#include "message_gate.h"

#include "input_quote.h"

#include <algorithm>

bool MessageGate::Pass(const std::string& message, std::size_t owner, std::size_t at) {
    Kind& kind = kinds_[CountedKind(message, kinds_)];
    ++kind.count;
    if (kind.count == MaxMessagesOfOneKind) {
        kind.owner = owner;
        kind.at = at;
    }
    return kind.count <= MaxMessagesOfOneKind;
}

std::vector<MessageGate::Overflow> MessageGate::Overflows() const {
    std::vector<Overflow> overflows;
    for (const auto& [name, kind] : kinds_) {
        if (kind.count > MaxMessagesOfOneKind) {
            overflows.push_back(
                Overflow{kind.owner, kind.at, MoreLikeThis(kind.count - MaxMessagesOfOneKind)});
        }
    }
    // With 20ths at 19 and 45 of one owner, inserting after 45 first leaves 19 valid.
    std::sort(overflows.begin(), overflows.end(), [](const Overflow& a, const Overflow& b) {
        return a.owner != b.owner ? a.owner > b.owner : a.at > b.at;
    });
    return overflows;
}
