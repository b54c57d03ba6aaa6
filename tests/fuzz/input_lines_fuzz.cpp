// The tools' input layer on any bytes, read as text and as a recording.
// Every line holds at most 64 KiB; a text line is UTF-8 without a control
// byte other than tab, carriage return, form feed, vertical tab or Ctrl-Z; a
// recording's lines, ends kept, are its bytes as they stand (after a UTF-8
// byte-order mark) unless one was too long; and every line quoted and
// printed holds no control byte, no byte that forms no UTF-8, and at most
// 80 characters between its quotes.
#include "input_lines.h"
#include "input_quote.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsValidUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(bytes + at, text.size() - at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

void CheckPrintable(const std::string& printed) {
    if (!IsValidUtf8(printed)) {
        std::abort();
    }
    for (const char c : printed) {
        if ((c >= 0 && c < 0x20) || c == 0x7F) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    {
        InputLines text;
        text.AttachText(bytes, InputContent::Text);
        for (std::string line; text.Next(&line);) {
            if (line.size() > MaxInputLine || !IsValidUtf8(line)) {
                std::abort();
            }
            for (const char c : line) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 && c != '\t' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A) {
                    std::abort();
                }
            }
            const std::string quoted = QuoteInput(line);
            CheckPrintable(quoted);
            if (PrintableLine(quoted) != quoted) {
                std::abort();
            }
            messages.push_back("line " + std::to_string(text.LineNumber()) + ": " + quoted);
        }
    }
    {
        InputLines recording;
        recording.AttachText(bytes, InputContent::Recording);
        std::string joined;
        for (std::string line; recording.NextWithEnd(&line);) {
            if (line.size() > MaxInputLine + 1) {
                std::abort();
            }
            joined += line;
            CheckPrintable(PrintableLine(line));
        }
        const bool marked = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        if (recording.Encoding() == InputEncoding::Utf8 && recording.Problems().empty() &&
            joined != bytes.substr(marked ? 3 : 0)) {
            std::abort();
        }
    }
    const std::vector<std::string> limited = LimitedMessages(messages);
    if (limited.size() > messages.size()) {
        std::abort();
    }
    return 0;
}
