// Quoting what a file holds in a message: never more than 80 characters of
// it, and never a raw control byte into the pilot's terminal; and at most 20
// messages of one kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int MaxQuotedCharacters = 80;
inline constexpr int MaxMessagesOfOneKind = 20;
// Kinds told apart while messages are gathered before the rest count as
// one: what the messages quote from the input cannot make them grow without
// end.
inline constexpr std::size_t MaxMessageKinds = 200;

// The text in double quotes: at most 80 characters of it ("..." after a
// cut), control characters and bytes that form no UTF-8 written \xNN (C1
// controls \u00NN), a quote \" and a backslash \\.
std::string QuoteInput(const std::string& text);

// A message made safe to print: control characters and bytes that form no
// UTF-8 escaped, each part in double quotes cut to 80 characters (an escape
// counts as one), the whole cut to 500.
std::string PrintableLine(const std::string& line);

// The kind of a message: the message without its digits and the insides of
// its quoted parts.
std::string MessageKind(const std::string& message);

// The kind a message is counted under among kinds already counted (a map by
// kind): its own, or "(other)" once MaxMessageKinds kinds are.
template <typename KindCounts>
std::string CountedKind(const std::string& message, const KindCounts& kinds) {
    std::string kind = MessageKind(message);
    return kinds.size() >= MaxMessageKinds && kinds.count(kind) == 0 ? "(other)" : kind;
}

// The line that stands for the messages of a kind past the first 20.
std::string MoreLikeThis(int more);

// The messages with at most 20 of one kind, the 20th followed by "... and N
// more like this". Two messages are of one kind when they differ only in
// their numbers and their quoted parts.
std::vector<std::string> LimitedMessages(const std::vector<std::string>& messages);
