// Where the program keeps its files: beside the executable, in --dir, or,
// for an installed copy in a directory it may not write, in the user's data
// directory, laid out on first use.
#include "platform/program_location.h"

#include "platform/directory_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own tree: bin with an empty tarnwheel file, an empty flight, and
// XDG_DATA_HOME pointing at a data directory that does not exist yet. A test can thus tell from
// data/tarnwheel whether the fallback was used, and the user's real data directory stays out of
// it.
class ProgramLocationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tarnwheel-location-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root + "/bin");
        fs::create_directories(root + "/flight");
        std::ofstream(root + "/bin/tarnwheel") << "";
        const char* data = std::getenv("XDG_DATA_HOME");
        // An unset variable is kept apart from an empty one, so that TearDown can restore either.
        // The value is copied because setenv may invalidate the pointer from getenv.
        savedDataHome = data != nullptr ? std::optional<std::string>(data) : std::nullopt;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    }
    void TearDown() override {
        // Write permission must come back before remove_all, since entries cannot be deleted from
        // a directory that an ordinary user may not write.
        chmod((root + "/bin").c_str(), 0755);
        if (savedDataHome) {
            setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        fs::remove_all(root);
    }
    // Mode 0555 takes away writing but keeps reading and searching, so files already in bin can
    // still be found. Anything a test wants there must be written before this call.
    void MakeBinReadOnly() { ASSERT_EQ(chmod((root + "/bin").c_str(), 0555), 0); }

    std::string root;
    std::optional<std::string> savedDataHome;
};

// The empty second argument stands for no --dir. With bin writable, nothing may be created in the
// user's data directory.
TEST_F(ProgramLocationTest, AWritableDirectoryOfTheExecutableIsTheProgramDirectory) {
    const ProgramLocation location = LocateProgram(root + "/bin/tarnwheel", "");
    EXPECT_EQ(location.modulePath, root + "/bin/tarnwheel");
    EXPECT_EQ(location.notice, "");
    EXPECT_FALSE(fs::exists(root + "/data/tarnwheel"));
}

// An existing port.txt marks the directory as the one in use, even when it is read-only: no
// fallback and no notice.
TEST_F(ProgramLocationTest, PortFileBesideAReadOnlyExecutableKeepsItsDirectory) {
    std::ofstream(root + "/bin/port.txt") << NewPortFileText;
    MakeBinReadOnly();
    const ProgramLocation location = LocateProgram(root + "/bin/tarnwheel", "");
    EXPECT_EQ(location.modulePath, root + "/bin/tarnwheel");
    EXPECT_EQ(location.notice, "");
}

// A given directory wins over both bin and the data directory. The result is that directory joined
// with the executable's file name, although flight holds no such file.
TEST_F(ProgramLocationTest, DirectoryOptionPlacesTheExecutableThere) {
    MakeBinReadOnly();
    EXPECT_EQ(LocateProgram(root + "/bin/tarnwheel", root + "/flight").modulePath,
              root + "/flight/tarnwheel");
    // The trailing slash must not be doubled in the result.
    EXPECT_EQ(LocateProgram(root + "/bin/tarnwheel", root + "/flight/").modulePath,
              root + "/flight/tarnwheel");
    // A relative directory is resolved against the working directory, so the test moves into root.
    // It moves back before TearDown deletes that tree.
    const fs::path before = fs::current_path();
    fs::current_path(root);
    EXPECT_EQ(LocateProgram(root + "/bin/tarnwheel", "flight").modulePath,
              root + "/flight/tarnwheel");
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(root + "/data/tarnwheel"));
}

TEST_F(ProgramLocationTest, InstalledCopyUsesTheUserDataDirectoryLaidOutOnce) {
    MakeBinReadOnly();
    const ProgramLocation first = LocateProgram(root + "/bin/tarnwheel", "");
    EXPECT_EQ(first.modulePath, root + "/data/tarnwheel/tarnwheel");
    // The notice names the directory that was refused, the one used instead and the files created
    // there.
    EXPECT_EQ(first.notice, "tarnwheel: " + root + "/bin is not writable; program directory " +
                                root +
                                "/data/tarnwheel laid out (port.txt waypoints.txt zones.txt)");
    std::ifstream port(root + "/data/tarnwheel/port.txt");
    const std::string text((std::istreambuf_iterator<char>(port)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text, NewPortFileText);

    // The pilot's own files stay; nothing is said again.
    std::ofstream(root + "/data/tarnwheel/waypoints.txt") << "HOME 46.5 7.25 A\n";
    // The edited waypoints.txt is already on disk, as the temporary stream closes at the end of
    // its statement. This second call must find the directory laid out and overwrite nothing.
    const ProgramLocation second = LocateProgram(root + "/bin/tarnwheel", "");
    EXPECT_EQ(second.modulePath, root + "/data/tarnwheel/tarnwheel");
    EXPECT_EQ(second.notice, "");
    std::ifstream waypoints(root + "/data/tarnwheel/waypoints.txt");
    std::string line;
    std::getline(waypoints, line);
    EXPECT_EQ(line, "HOME 46.5 7.25 A");
}

TEST_F(ProgramLocationTest, UserDataDirectoryFollowsXdgThenHome) {
    EXPECT_EQ(UserProgramDirectory(), root + "/data/tarnwheel");
    const char* home = std::getenv("HOME");
    // The fixture restores XDG_DATA_HOME only, so a test that changes HOME has to put it back
    // itself.
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", "relative/data", 1); // not absolute: ignored
    EXPECT_EQ(UserProgramDirectory(), root + "/home/.local/share/tarnwheel");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserProgramDirectory(), root + "/home/.local/share/tarnwheel");
    setenv("HOME", savedHome.c_str(), 1);
}

// A relative or empty HOME (a service's environment, a broken login) would
// put the pilot's files under whatever the working directory is: the home
// directory of the user's account is used instead.
TEST_F(ProgramLocationTest, RelativeOrEmptyHomeGivesWayToTheAccountsHome) {
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(account->pw_dir[0], '/');
    // Copied at once, because a later getpwuid call may overwrite the record it returned.
    const std::string accountHome = account->pw_dir;
    // Joined with exactly one slash: a home of "/" gives "/.local/share/tarnwheel", not a path
    // starting with two.
    const std::string expected =
        (accountHome.back() == '/' ? accountHome : accountHome + "/") + ".local/share/tarnwheel";
    const char* home = std::getenv("HOME");
    const std::optional<std::string> savedHome =
        home != nullptr ? std::optional<std::string>(home) : std::nullopt;
    // XDG_DATA_HOME comes before HOME, so while it is set the values below would have no effect.
    unsetenv("XDG_DATA_HOME");
    for (const char* relative : {"home", "./home", ".", ""}) {
        setenv("HOME", relative, 1);
        EXPECT_EQ(UserProgramDirectory(), expected) << "HOME=\"" << relative << "\"";
    }
    unsetenv("HOME");
    EXPECT_EQ(UserProgramDirectory(), expected) << "without HOME";
    if (savedHome) {
        setenv("HOME", savedHome->c_str(), 1);
    }
}

TEST_F(ProgramLocationTest, UnwritableUserDataDirectoryIsSaid) {
    MakeBinReadOnly();
    // A regular file at this path makes it impossible to create data/tarnwheel beneath it.
    std::ofstream(root + "/data") << "a file where the directory should be";
    const ProgramLocation location = LocateProgram(root + "/bin/tarnwheel", "");
    // The path in the data directory is returned even though it could not be made; the notice
    // alone tells of the failure. Only its beginning is compared.
    EXPECT_EQ(location.modulePath, root + "/data/tarnwheel/tarnwheel");
    EXPECT_NE(location.notice.find("tarnwheel: cannot make " + root + "/data"), std::string::npos)
        << location.notice;
}

} // namespace
