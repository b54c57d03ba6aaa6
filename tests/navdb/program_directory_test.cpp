// The program directory from the executable's path, and the data file paths.
#include "navdb_fixture.h"

#include <cwchar>

namespace {

// Checks the two steps to a data file's path: GetProgramDirectory cuts the executable's path and
// stores it in the global ProgramDirectory, and BuildDataFilePath puts a file name behind it. The
// tests without a fixture share that global and reset it themselves at the end.
TEST(ProgramDirectory, IsThePathUpToItsLastBackslash) {
    struct Case {
        const wchar_t* path;
        const wchar_t* directory;
    };
    for (const Case& c : {Case{L"\\Program Files\\Nav\\nav.exe", L"\\Program Files\\Nav\\"},
                          Case{L"\\nav.exe", L"\\"}, Case{L"\\Nav\\", L"\\Nav\\"},
                          Case{L"nav.exe", L"n"}, Case{L"", L""}}) {
        // The mark shows that an empty result was written by the call.
        ProgramDirectory[0] = L'#';
        EXPECT_TRUE(GetProgramDirectory(c.path));
        EXPECT_EQ(std::wstring(ProgramDirectory), c.directory);
    }
    ResetSystemState();
}

TEST(ProgramDirectory, PathThatDoesNotFitIsRefused) {
    // 1 + 118 + 8 characters; the directory is the first 120, up to the last backslash.
    const std::wstring fits = L"\\" + std::wstring(118, L'd') + L"\\nav.exe"; // 127
    EXPECT_TRUE(GetProgramDirectory(fits.c_str()));
    EXPECT_EQ(std::wstring(ProgramDirectory), fits.substr(0, 120));

    const std::wstring tooLong = fits + L"x"; // 128
    EXPECT_FALSE(GetProgramDirectory(tooLong.c_str()));
    EXPECT_EQ(ProgramDirectory[0], L'\0');
    ResetSystemState();
}

TEST(ProgramDirectory, DataFilePathIsDirectoryAndName) {
    // Five characters and the terminator.
    std::wmemcpy(ProgramDirectory, L"\\Nav\\", 6);
    wchar_t path[DataFilePathCapacity];
    ASSERT_TRUE(BuildDataFilePath(L"waypoints.txt", path));
    EXPECT_EQ(std::wstring(path), L"\\Nav\\waypoints.txt");

    // The longest directory still takes every data file name.
    const std::wstring longest = L"\\" + std::wstring(125, L'd') + L"\\";
    ASSERT_TRUE(GetProgramDirectory(longest.c_str()));
    ASSERT_TRUE(BuildDataFilePath(L"waypoints.txt", path));
    EXPECT_EQ(std::wstring(path), longest + L"waypoints.txt");

    // With the 127 of the directory this makes exactly DataFilePathCapacity characters, leaving no
    // room for the terminator; the path is then emptied.
    const std::wstring longName(DataFilePathCapacity - longest.size(), L'n');
    path[0] = L'#';
    EXPECT_FALSE(BuildDataFilePath(longName.c_str(), path));
    EXPECT_EQ(path[0], L'\0');
    ResetSystemState();
}

using ProgramDirectoryOnBackend = NavdbFixture;

// The call under test is made in the fixture's SetUp.
TEST_F(ProgramDirectoryOnBackend, ModulePathGivesTheBackendsDirectory) {
    EXPECT_EQ(std::wstring(ProgramDirectory), backend.PlatformProgramDir());
}

} // namespace
