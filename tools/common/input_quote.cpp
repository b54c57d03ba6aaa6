/*
 * Makes text from an input fit to print and keeps repeated messages short. QuoteInput() quotes a
 * piece for a message; PrintableLine() goes over a finished message, taking escapes already made
 * inside quotes as single characters rather than escaping them again. LimitedMessages() groups
 * messages by MessageKind(), which drops digits and quoted text.
 */
#include "input_quote.h"

#include "input_start.h"

#include <cstdio>
#include <map>

namespace {

constexpr std::size_t MaxPrintedLine = 500;

std::string Hex(unsigned int value, const char* form) {
    char text[16];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

// The character at text[*at], printable: escaped when it is a control or
// no UTF-8; *at moves past it.
std::string PrintableCharacter(const std::string& text, std::size_t* at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + *at;
    const std::size_t length = Utf8SequenceLength(bytes, text.size() - *at);
    if (length == 0) {
        ++*at;
        return Hex(bytes[0], "\\x%02X");
    }
    *at += length;
    if (length == 1) {
        return bytes[0] < 0x20 || bytes[0] == 0x7F ? Hex(bytes[0], "\\x%02X")
                                                   : std::string(1, static_cast<char>(bytes[0]));
    }
    if (length == 2 && bytes[0] == 0xC2 && bytes[1] < 0xA0) {
        return Hex(bytes[1], "\\u00%02X"); // a C1 control
    }
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

} // namespace

std::string MessageKind(const std::string& message) {
    std::string kind;
    bool quoted = false;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c == '\\' && quoted) {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            kind += c;
        } else if (!quoted && (c < '0' || c > '9')) {
            kind += c;
        }
    }
    return kind;
}

std::string QuoteInput(const std::string& text) {
    std::string quoted = "\"";
    int count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        // Tested before a character is taken, so a text of exactly 80 characters gets no "...".
        if (count == MaxQuotedCharacters) {
            quoted += "...";
            break;
        }
        if (text[at] == '"' || text[at] == '\\') {
            quoted += '\\';
            quoted += text[at++];
        } else {
            quoted += PrintableCharacter(text, &at);
        }
    }
    return quoted + "\"";
}

std::string PrintableLine(const std::string& line) {
    std::string printed;
    bool quoted = false;
    int inQuote = 0; // characters of the current quoted part
    for (std::size_t at = 0; at < line.size() && printed.size() < MaxPrintedLine;) {
        std::string piece;
        if (line[at] == '\\' && at + 1 < line.size() && quoted) {
            // An escape already made: one character of the quote.
            const char next = line[at + 1];
            std::size_t length = next == 'x' ? 4 : next == 'u' ? 6 : 2;
            length = at + length <= line.size() ? length : 2;
            piece = line.substr(at, length);
            for (char& c : piece) {
                c = c < 0x20 || c == 0x7F ? '?' : c;
            }
            at += length;
        } else if (line[at] == '"') {
            quoted = !quoted;
            inQuote = 0;
            piece = "\"";
            ++at;
        } else {
            piece = PrintableCharacter(line, &at);
        }
        if (quoted && piece != "\"") {
            // Characters past the 80th are read but not printed, so that the closing quote is
            // still found; the 81st prints "..." for them all.
            if (++inQuote > MaxQuotedCharacters) {
                if (inQuote == MaxQuotedCharacters + 1) {
                    printed += "...";
                }
                continue;
            }
        }
        printed += piece;
    }
    if (printed.size() >= MaxPrintedLine) {
        printed += "...";
    }
    return printed;
}

std::vector<std::string> LimitedMessages(const std::vector<std::string>& messages) {
    // Counts made while the messages were gathered stay as they are.
    const auto isCount = [](const std::string& message) {
        return message.rfind("... and ", 0) == 0;
    };
    // Totals come first, because the line after the 20th message must already say how many follow:
    // 25 of a kind give 20 and "... and 5 more like this", while 20 give no such line.
    std::map<std::string, int> total;
    for (const std::string& message : messages) {
        if (!isCount(message)) {
            ++total[MessageKind(message)];
        }
    }
    std::map<std::string, int> shown;
    std::vector<std::string> limited;
    for (const std::string& message : messages) {
        if (isCount(message)) {
            limited.push_back(message);
            continue;
        }
        const std::string kind = MessageKind(message);
        const int count = ++shown[kind];
        if (count <= MaxMessagesOfOneKind) {
            limited.push_back(message);
        }
        if (count == MaxMessagesOfOneKind && total[kind] > MaxMessagesOfOneKind) {
            limited.push_back(MoreLikeThis(total[kind] - MaxMessagesOfOneKind));
        }
    }
    return limited;
}

std::string MoreLikeThis(int more) {
    return "... and " + std::to_string(more) + " more like this";
}
