// The run-time helpers and the path translation.
#include "platform/win_crt.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The count includes the terminator, so 12 leaves room for eleven characters; a text that fits
// returns its length, a cut one returns -1.
TEST(RuntimeHelpers, SnwprintfCutsToCountMinusOneAndTerminates) {
    wchar_t buffer[16];
    // The filler makes a stray write visible: index 12, the first past the count, must still hold
    // it at the end.
    std::wmemset(buffer, L'#', 16);
    EXPECT_EQ(_snwprintf(buffer, 12, L"LA %d %d", 48, 7), 7);
    EXPECT_EQ(std::wstring(buffer), L"LA 48 7");
    EXPECT_EQ(_snwprintf(buffer, 12, L"ALT %d", -2147483647), -1);
    EXPECT_EQ(std::wstring(buffer), L"ALT -214748"); // eleven characters kept
    EXPECT_EQ(buffer[12], L'#');                     // nothing written past count
}

TEST(RuntimeHelpers, WsprintfWidensEachByteToOneCharacter) {
    wchar_t buffer[1024];
    // Where char is signed, 0xB5 and 0xFF are negative; widening must go by byte value, without
    // sign extension.
    const char bytes[] = {'$', 'G', char(0xB5), char(0xFF), '\r', '\n', 0};
    EXPECT_EQ(wsprintfW(buffer, L"%S", bytes), 6);
    EXPECT_EQ(buffer[2], wchar_t{0xB5});
    EXPECT_EQ(buffer[3], wchar_t{0xFF});
    EXPECT_EQ(buffer[6], L'\0');
    const std::string longText(3000, 'a');
    // wsprintfW is given no size, so it must stop by itself at 1023 characters and a terminator,
    // which is why the buffer here holds 1024.
    EXPECT_EQ(wsprintfW(buffer, L"%S", longText.c_str()), 1023); // capped at the buffer
}

TEST(RuntimeHelpers, WtolReadsLeadingIntegerAndSaturates) {
    struct Case {
        const wchar_t* text;
        LONG value;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit, so the line feed after 6 does no harm.
    for (const Case& c : {Case{L"6\n", 6}, Case{L"  -12x", -12}, Case{L"+4800", 4800}, Case{L"", 0},
                          Case{L"abc", 0}, Case{L"99999999999", 2147483647},
                          Case{L"-99999999999", -2147483647 - 1}}) {
        EXPECT_EQ(_wtol(c.text), c.value) << std::wstring(c.text).c_str();
    }
}

TEST(RuntimeHelpers, ItowFormatsInTheRadix) {
    wchar_t buffer[34];
    EXPECT_EQ(std::wstring(_itow(-7, buffer, 10)), L"-7");
    EXPECT_EQ(std::wstring(_itow(255, buffer, 16)), L"ff");
    // The smallest value has no positive counterpart in an int, so plain negation before
    // formatting would overflow.
    EXPECT_EQ(std::wstring(_itow(-2147483647 - 1, buffer, 10)), L"-2147483648");
}

TEST(RuntimeHelpers, PathsTranslateBothWays) {
    char posix[64];
    ASSERT_TRUE(PosixPathFromPlatform(L"\\Program Files\\Nav\\port.txt", posix, 64));
    EXPECT_STREQ(posix, "/Program Files/Nav/port.txt");
    wchar_t platform[64];
    ASSERT_TRUE(PlatformPathFromPosix("/tmp/nav/", platform, 64));
    EXPECT_EQ(std::wstring(platform), L"\\tmp\\nav\\");
    // Only 8 elements are offered, although the array has 64: a path that does not fit is refused,
    // not shortened into another path.
    EXPECT_FALSE(PosixPathFromPlatform(L"\\a-path-longer-than-the-buffer", posix, 8));
    EXPECT_FALSE(PlatformPathFromPosix("/a-path-longer-than-the-buffer", platform, 8));
}

TEST(RuntimeHelpers, WfopenOpensFilesButNotDirectories) {
    TestBackend backend;
    backend.WriteProgramFile("port.txt", "Port\n6\n");
    const std::wstring directory = backend.PlatformProgramDir();
    std::FILE* file = _wfopen((directory + L"port.txt").c_str(), L"r");
    ASSERT_NE(file, nullptr);
    wchar_t line[400];
    ASSERT_NE(std::fgetws(line, 400, file), nullptr);
    EXPECT_EQ(std::wstring(line), L"Port\n");
    std::fclose(file);
    // On Linux, fopen opens a directory for reading and only the later read fails, so the refusal
    // has to come from _wfopen.
    EXPECT_EQ(_wfopen(directory.c_str(), L"r"), nullptr);
    EXPECT_EQ(_wfopen((directory + L"absent.txt").c_str(), L"r"), nullptr);
}

} // namespace
