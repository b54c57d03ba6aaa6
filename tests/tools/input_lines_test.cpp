// The tools' input layer on text in memory: the encodings, line ends, the
// 64 KiB blocks it reads in, and how it quotes and counts its messages.
#include "input_lines.h"
#include "input_quote.h"
#include "message_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Read {
    std::vector<std::string> lines;
    bool failed;
    std::string error;
    bool latin1;
};

Read ReadAll(const std::string& bytes, InputContent content, bool keepEnds = false) {
    InputLines input;
    input.AttachText(bytes, content);
    Read read{{}, false, "", false};
    std::string line;
    while (keepEnds ? input.NextWithEnd(&line) : input.Next(&line)) {
        read.lines.push_back(line);
    }
    // Next returns false at a plain end as well as on refused input, so only Failed, asked after
    // the loop, tells the two apart.
    read.failed = input.Failed();
    read.error = input.Error();
    read.latin1 = input.ReadAsLatin1();
    return read;
}

// Puts the byte order mark first and then each unit as two bytes, so 0x00E9 becomes E9 00 in
// little endian. Surrogates are not checked, which lets a case pass in a lone one.
std::string Utf16(const std::u16string& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

TEST(InputLines, EncodingsAndLineEnds) {
    // Lines come out as UTF-8 whatever went in: FC before r cannot be UTF-8, so it is read as
    // Latin-1 and becomes C3 BC, and a lone surrogate becomes U+FFFD. The UTF-32 LE mark begins
    // with the FF FE of UTF-16 LE, so the two zero bytes after it decide; that case gives its
    // length, 12, because a C string would end at the first zero.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        bool latin1;
    } cases[] = {
        {"UTF-8, CR LF", "Z\xC3\xBCrich\r\nB\n", {"Z\xC3\xBCrich", "B"}, false},
        {"UTF-8 mark, no last line feed", "\xEF\xBB\xBFname\nx", {"name", "x"}, false},
        {"Latin-1", "Z\xFCrich\n\xE9\n", {"Z\xC3\xBCrich", "\xC3\xA9"}, true},
        {"UTF-16 LE with a pair",
         Utf16(u"a\U0001F600\r\nb", true),
         {"a\xF0\x9F\x98\x80", "b"},
         false},
        {"UTF-16 BE, a lone surrogate", Utf16(u"x\xD800y\n", false), {"x\xEF\xBF\xBDy"}, false},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0a\0\0\0\n\0\0\0", 12), {"a"}, false},
        {"empty", "", {}, false},
    };
    for (const auto& c : cases) {
        const Read read = ReadAll(c.bytes, InputContent::Text);
        EXPECT_FALSE(read.failed) << c.name << ": " << read.error;
        EXPECT_EQ(read.lines, c.lines) << c.name;
        EXPECT_EQ(read.latin1, c.latin1) << c.name;
    }
}

// A character cut by the end of a 64 KiB block is read whole, and a file
// whose first block is UTF-8 stays UTF-8 past it.
TEST(InputLines, CharactersAcrossTheBlocksItReads) {
    // The euro sign's three bytes start at offset before. At 65533 it just fits into the first
    // 65536 bytes and the next character opens the second block; 65534 and 65535 cut it after two
    // bytes and after one; at 65536 the first block is plain ASCII and the euro sign opens the
    // second.
    for (std::size_t before = 65533; before <= 65536; ++before) {
        const std::string bytes = std::string(before - 1, 'a') + "\n\xE2\x82\xAC\xC3\xBC\n";
        const Read read = ReadAll(bytes, InputContent::Text);
        ASSERT_EQ(read.lines.size(), 2u) << before;
        EXPECT_EQ(read.lines[1], "\xE2\x82\xAC\xC3\xBC") << before;
        EXPECT_FALSE(read.latin1) << before;
    }
}

TEST(InputLines, LongLinesAreSkippedAndCounted) {
    InputLines input;
    const std::string bytes = "first\n" + std::string(MaxInputLine + 1, 'x') + "\nlast\n" +
                              std::string(MaxInputLine, 'y') + "\n";
    input.AttachText(bytes, InputContent::Text);
    std::vector<std::string> lines;
    for (std::string line; input.Next(&line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u);
    // A skipped line still comes back, as an empty string, so the lines after it keep their
    // numbers.
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "last");
    EXPECT_EQ(lines[3].size(), MaxInputLine); // exactly 64 KiB is kept
    ASSERT_EQ(input.Problems().size(), 1u);
    EXPECT_EQ(input.Problems()[0], "line 2: longer than 64 KiB (65537 bytes); skipped");
}

TEST(InputLines, TextRefusesControlBytesARecordingKeepsThem) {
    // The length is given because of the zero byte: 10 bytes up to the first line feed, 3 odd ones
    // and 9 of the second sentence. Counted from 0, the 07 is byte 10, as the error says.
    const std::string bytes("$GPGGA,1\r\n\x07\x00\xFF$GPGGA,2\n", 22);
    const Read text = ReadAll(bytes, InputContent::Text);
    EXPECT_TRUE(text.failed);
    EXPECT_EQ(text.error, "binary data at byte 10");
    const Read recording = ReadAll(bytes, InputContent::Recording, true);
    EXPECT_FALSE(recording.failed);
    EXPECT_EQ(recording.lines, (std::vector<std::string>{
                                   "$GPGGA,1\r\n", std::string("\x07\x00\xFF$GPGGA,2\n", 12)}));
}

TEST(InputLines, ARestartReadsWhatTheFirstReadingRead) {
    char path[] = "/tmp/input-lines-restart-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // UTF-16 and longer than a block: the mark and the encoding found again.
    std::u16string text;
    // 26 units a line make 52 bytes, so 5000 lines and the mark come to 260002 bytes, nearly four
    // blocks.
    for (int i = 0; i < 5000; ++i) {
        text += u"line " + std::u16string(20, u'\u00E9') + u"\n";
    }
    std::FILE* file = std::fopen(path, "wb");
    const std::string bytes = Utf16(text, true);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    InputLines input;
    std::string error;
    ASSERT_TRUE(input.Open(path, "a test file", InputContent::Text, &error)) << error;
    std::vector<std::string> first;
    for (std::string line; input.Next(&line);) {
        first.push_back(line);
    }
    ASSERT_EQ(first.size(), 5000u);
    // The file grows before the second reading: it stops where the first did.
    file = std::fopen(path, "ab");
    // One more line in UTF-16 LE, without a mark because it continues the file; the - 1 below
    // leaves out only the literal's own terminator, so 10 bytes are written.
    const char more[] = "m\0o\0r\0e\0\n\0";
    std::fwrite(more, 1, sizeof more - 1, file);
    std::fclose(file);
    ASSERT_TRUE(input.Restart());
    std::vector<std::string> second;
    for (std::string line; input.Next(&line);) {
        second.push_back(line);
    }
    EXPECT_EQ(second, first);
    // Restart sets the count back too; otherwise it would stand at 10000.
    EXPECT_EQ(input.LineNumber(), 5000);
    EXPECT_FALSE(input.Failed());
    std::remove(path);
}

TEST(InputQuote, QuotesCutAndEscaped) {
    // The limit of 80 counts the input and not the escaped result: 81 letters are cut, while 80
    // control bytes stay whole and grow to 320 characters. C2 9B is valid UTF-8 for the control
    // character U+009B and is shown as one, a stray FF as a byte.
    const struct {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"bell\x07 esc\x1B[2J", "\"bell\\x07 esc\\x1B[2J\""},
        {"bad \xFF byte", "\"bad \\xFF byte\""},
        {"csi \xC2\x9B", "\"csi \\u009B\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {std::string(81, 'a'), "\"" + std::string(80, 'a') + "...\""},
        {std::string(80, '\x01'), "\"" +
                                      [] {
                                          std::string s;
                                          for (int i = 0; i < 80; ++i) {
                                              s += "\\x01";
                                          }
                                          return s;
                                      }() +
                                      "\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteInput(c.text), c.quoted);
        // Printing what is already quoted changes nothing.
        EXPECT_EQ(PrintableLine(QuoteInput(c.text)), c.quoted);
    }
    // In a finished message only the quoted part is cut, 100 letters to 80; the words around it
    // stay.
    EXPECT_EQ(PrintableLine("limit \"" + std::string(100, 'b') + "\" not understood"),
              "limit \"" + std::string(80, 'b') + "...\" not understood");
    EXPECT_EQ(PrintableLine("raw \x07\x9B"), "raw \\x07\\x9B");
}

TEST(InputQuote, TwentyOfAKindThenACount) {
    std::vector<std::string> messages;
    for (int i = 1; i <= 25; ++i) {
        messages.push_back("line " + std::to_string(i) + ": \"P" + std::to_string(i) +
                           "\" has no readable position");
        if (i % 10 == 0) {
            messages.push_back("line " + std::to_string(i) + ": a waypoint without name or code");
        }
    }
    // P1 to P25 are one kind though their numbers and quoted names differ. The count stands right
    // after the twentieth, ahead of the waypoint message that came before P21, so 20 lines, the
    // count and 2 of the other kind make 23.
    const std::vector<std::string> limited = LimitedMessages(messages);
    // Gathered as they come, in bounded memory, they read the same.
    MessageList gathered;
    for (const std::string& message : messages) {
        gathered.Add(message);
    }
    EXPECT_EQ(gathered.Lines(), limited);
    EXPECT_EQ(LimitedMessages(gathered.Lines()), limited);
    ASSERT_EQ(limited.size(), 23u);
    EXPECT_EQ(limited[0], messages[0]);
    EXPECT_EQ(limited[20], "line 20: \"P20\" has no readable position");
    EXPECT_EQ(limited[21], "... and 5 more like this");
    EXPECT_EQ(limited[22], "line 20: a waypoint without name or code");
    EXPECT_EQ(limited[10], "line 10: a waypoint without name or code");
}

} // namespace
