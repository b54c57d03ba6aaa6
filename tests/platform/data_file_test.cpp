// Data files through the platform: only regular files open, and nothing
// blocks; failed writes leave the file as it was; paths of any bytes
// round-trip between the POSIX and the platform form.
#include "platform/win_crt.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class DataFile : public TempDirectory {
  protected:
    std::wstring PlatformPath(const std::string& name) const {
        wchar_t path[4096];
        EXPECT_TRUE(PlatformPathFromPosix((directory + name).c_str(), path, 4096));
        return path;
    }
};

// Runs open, which must return without waiting for a peer of the FIFO.
// A margin far beyond the second it may take on a loaded machine; if it
// does block, both ends of the FIFO are opened to let it go.
std::FILE* OpenWithoutBlocking(const std::function<std::FILE*()>& open, const std::string& fifo) {
    auto result = std::async(std::launch::async, open);
    if (result.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the open blocked";
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        result.wait();
        close(writer);
        close(reader);
    }
    return result.get();
}

TEST_F(DataFile, OnlyRegularFilesAndLinksToThemOpen) {
    ASSERT_EQ(mkfifo((directory + "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(directory + "folder");
    WriteFile("plain.txt", "Port\n6\n");
    std::filesystem::create_symlink(directory + "plain.txt", directory + "link.txt");
    std::filesystem::create_symlink(directory + "fifo", directory + "fifo-link");
    std::filesystem::create_symlink("/dev/null", directory + "device-link");
    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {{"fifo", false},   {"fifo-link", false}, {"device-link", false},
                          {"folder", false}, {"absent/x", false},  {"plain.txt", true},
                          {"link.txt", true}};
    for (const Case& c : cases) {
        for (const wchar_t* mode : {L"r", L"a", L"w"}) {
            // A wrong rewrite would put a file in place of the real device.
            if (std::string(c.name) == "device-link" && mode[0] == L'w') {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + " " + static_cast<char>(mode[0]));
            const std::wstring path = PlatformPath(c.name);
            std::FILE* file = OpenWithoutBlocking([&] { return _wfopen(path.c_str(), mode); },
                                                  directory + "fifo");
            EXPECT_EQ(file != nullptr, c.opens);
            if (file != nullptr) {
                EXPECT_EQ(CloseDataFile(file), 0);
            }
        }
    }
    // The FIFO is still a FIFO, the link still a link to the rewritten file.
    EXPECT_TRUE(std::filesystem::is_fifo(directory + "fifo"));
    EXPECT_TRUE(std::filesystem::is_symlink(directory + "link.txt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"device-link", "fifo", "fifo-link", "folder",
                                                 "link.txt", "plain.txt"}));
}

// Writes that the file system refuses part of the way (here the file size
// limit, as a full disk would): the previous bytes stay exactly.
TEST_F(DataFile, FailedWritesLeaveTheFileAsItWas) {
    const std::string previous = "Route\n\\flight\\B1.txt\nNext wpt\n2\n";
    struct Case {
        const wchar_t* mode;
        rlim_t limit; // bytes a file may hold
        const wchar_t* text;
        bool written;
        std::string after;
    };
    const Case cases[] = {
        // Rewritten: the new text would not fit, so the old file stays.
        {L"w", previous.size() - 4, L"Route\n\\flight\\B2.txt\nNext wpt\n1\n", false, previous},
        {L"w", previous.size() + 8, L"Route\n\\flight\\B2.txt\nNext wpt\n1\n", true,
         "Route\n\\flight\\B2.txt\nNext wpt\n1\n"},
        // Appended: three bytes would fit, the whole line does not.
        {L"a", previous.size() + 3, L"Start 10 5\n", false, previous},
        {L"a", previous.size() + 11, L"Start 10 5\n", true, previous + "Start 10 5\n"},
    };
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.mode[0])) + " " + std::to_string(c.limit));
        WriteFile("status.txt", previous);
        const std::wstring path = PlatformPath("status.txt");
        std::FILE* file = _wfopen(path.c_str(), c.mode);
        ASSERT_NE(file, nullptr);
        std::fputws(c.text, file);
        rlimit limited{c.limit, unlimited.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int closed = CloseDataFile(file);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
        EXPECT_EQ(closed == 0, c.written);
        EXPECT_EQ(ReadFile("status.txt"), c.after);
        EXPECT_EQ(Names(), std::vector<std::string>{"status.txt"});
    }
    sigaction(SIGXFSZ, &before, nullptr);
}

// A file's bytes read as characters: valid UTF-8 as its characters; any
// other byte, also one of an overlong form, as the character of the same
// value; a sequence cut off by the end of the file (no final line feed)
// byte by byte, not held back.
TEST_F(DataFile, BytesReadAsUtf8ElseAsLatinOne) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring text;
    };
    const Case cases[] = {
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x9B\xA9\n",
         L"\u00FC\u20AC\U0001F6E9\n"},
        {"overlong two bytes", "/\xC0\xAF\n", L"/\u00C0\u00AF\n"},
        {"overlong three bytes", "/\xE0\x80\xAF\n", L"/\u00E0\u0080\u00AF\n"},
        {"overlong four bytes", "/\xF0\x80\x80\xAF\n", L"/\u00F0\u0080\u0080\u00AF\n"},
        {"surrogate", "\xED\xA0\x80\n", L"\u00ED\u00A0\u0080\n"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80\n", L"\u00F4\u0090\u0080\u0080\n"},
        {"lead byte last", "PASS\xC3", L"PASS\u00C3"},
        {"cut sequence last", "PASS\xE2\x82", L"PASS\u00E2\u0082"},
        {"lead byte before the line feed", "PASS\xC3\n", L"PASS\u00C3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("waypoints.txt", c.bytes);
        std::FILE* file = _wfopen(PlatformPath("waypoints.txt").c_str(), L"r");
        ASSERT_NE(file, nullptr);
        std::wstring text;
        wchar_t line[64];
        while (std::fgetws(line, 64, file) != nullptr) {
            text += line;
        }
        CloseDataFile(file);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DataFile, PathsOfAnyBytesRoundTrip) {
    struct Case {
        std::string posix;
        std::wstring platform;
    };
    const Case cases[] = {
        {"/tmp/Z\xC3\xBCrich/", L"\\tmp\\Z\u00FCrich\\"},
        // A Latin-1 name from an old system: its byte is carried as itself.
        {"/tmp/Z\xFCrich/", std::wstring(L"\\tmp\\Z") + wchar_t(0x10FFFC) + L"rich\\"},
        {"/x/\xC3(", std::wstring(L"\\x\\") + wchar_t(0x10FFC3) + L"("},
        {"/x/\xED\xA0\x80",
         std::wstring(L"\\x\\") + wchar_t(0x10FFED) + wchar_t(0x10FFA0) + wchar_t(0x10FF80)},
        // A character of the escape range in a UTF-8 name is carried byte
        // by byte, so that it cannot be taken for an escaped byte.
        {"/x/\xF4\x8F\xBF\xBC", std::wstring(L"\\x\\") + wchar_t(0x10FFF4) + wchar_t(0x10FF8F) +
                                    wchar_t(0x10FFBF) + wchar_t(0x10FFBC)},
        // A backslash is part of a POSIX name, not a separator: it is
        // carried as an escaped byte, and so is the character it becomes.
        {"/tmp/fl\\ight/", std::wstring(L"\\tmp\\fl") + wchar_t(0x10FF5C) + L"ight\\"},
        {"/x/\\\\", std::wstring(L"\\x\\") + wchar_t(0x10FF5C) + wchar_t(0x10FF5C)},
        {"/x/\xF4\x8F\xBD\x9C", std::wstring(L"\\x\\") + wchar_t(0x10FFF4) + wchar_t(0x10FF8F) +
                                    wchar_t(0x10FFBD) + wchar_t(0x10FF9C)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posix);
        wchar_t platform[64];
        ASSERT_TRUE(PlatformPathFromPosix(c.posix.c_str(), platform, 64));
        EXPECT_EQ(std::wstring(platform), c.platform);
        char posix[64];
        ASSERT_TRUE(PosixPathFromPlatform(platform, posix, 64));
        EXPECT_EQ(std::string(posix), c.posix);
    }

    // A directory whose name is not UTF-8 still holds the program's files.
    std::filesystem::create_directory(directory + "Z\xFCrich");
    WriteFile("Z\xFCrich/port.txt", "Port\n6\n");
    std::FILE* file = _wfopen(PlatformPath("Z\xFCrich/port.txt").c_str(), L"r");
    ASSERT_NE(file, nullptr);
    wchar_t line[16];
    ASSERT_NE(std::fgetws(line, 16, file), nullptr);
    EXPECT_EQ(std::wstring(line), L"Port\n");
    CloseDataFile(file);
}

} // namespace
