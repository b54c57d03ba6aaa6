// The safe rewrite: the new file complete or the old one untouched, its mode
// and owner kept, no temporary file left, stale ones of dead writers removed.
#include "platform/file_replace.h"
#include "platform/win_crt.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The system calls a rewrite makes, made to fail on demand: the call
// numbered FailAt (from 1) since the last arming fails with FailWith.
namespace {
struct Injected {
    int failAt = 0;
    int calls = 0;
    int failWith = 0;
};
Injected FsyncFault;
Injected RenameFault;

bool Fails(Injected& fault) {
    return fault.failAt != 0 && ++fault.calls == fault.failAt;
}
} // namespace

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (Fails(FsyncFault)) {
        errno = FsyncFault.failWith;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (Fails(RenameFault)) {
        errno = RenameFault.failWith;
        return -1;
    }
    return real(from, to);
}

namespace {

class FileReplace : public TempDirectory {
  protected:
    void SetUp() override {
        TempDirectory::SetUp();
        previousUmask = umask(022);
    }
    void TearDown() override {
        FsyncFault = {};
        RenameFault = {};
        umask(previousUmask);
        TempDirectory::TearDown();
    }

    void WriteFile(const std::string& name, const std::string& contents, mode_t mode) const {
        TempDirectory::WriteFile(name, contents);
        ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
    }
    bool Replace(const std::string& name, const std::string& text, int* error) const {
        return ReplaceFileWhole(Path(name).c_str(), text.data(), text.size(), error);
    }

    mode_t previousUmask = 0;
};

TEST_F(FileReplace, KeepsTheModeOfTheFileItReplaces) {
    struct Case {
        mode_t before; // 0: no file yet
        mode_t after;
    };
    // Under umask 022: a new file is 644, an old one keeps its mode.
    const Case cases[] = {{0, 0644}, {0600, 0600}, {0640, 0640}, {0755, 0755}, {0444, 0444}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::filesystem::remove(Path("status.txt"));
        if (c.before != 0) {
            WriteFile("status.txt", "Route\nNO\n", c.before);
        }
        int error = 0;
        ASSERT_TRUE(Replace("status.txt", "Route\nB1\n", &error)) << std::strerror(error);
        EXPECT_EQ(ReadFile("status.txt"), "Route\nB1\n");
        EXPECT_EQ(ModeOf("status.txt"), c.after);
        EXPECT_EQ(Names(), std::vector<std::string>{"status.txt"});
    }
}

TEST_F(FileReplace, KeepsTheOwnerWhereThatIsAllowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    WriteFile("status.txt", "Route\nNO\n", 0600);
    ASSERT_EQ(chown(Path("status.txt").c_str(), 4321, 4322), 0);
    ASSERT_TRUE(Replace("status.txt", "Route\nB1\n", nullptr));
    struct stat info {};
    ASSERT_EQ(stat(Path("status.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(FileReplace, ALinkKeepsPointingAtTheRewrittenFile) {
    std::filesystem::create_directory(Path("data"));
    WriteFile("data/status.txt", "old\n", 0600);
    std::filesystem::create_symlink(Path("data/status.txt"), Path("status.txt"));
    ASSERT_TRUE(Replace("status.txt", "new\n", nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("status.txt")));
    EXPECT_EQ(ReadFile("data/status.txt"), "new\n");
    EXPECT_EQ(ModeOf("data/status.txt"), 0600u);
}

// Every step that can fail: the old file stays byte for byte, no temporary
// file stays, and the failure is reported with its errno value.
TEST_F(FileReplace, AFailedStepLeavesTheOldFile) {
    struct Case {
        const char* what;
        Injected fsync;
        Injected rename;
        int error;
    };
    const Case cases[] = {
        {"the file's sync fails", {1, 0, EIO}, {}, EIO},
        {"the rename fails", {}, {1, 0, EXDEV}, EXDEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("status.txt", "Route\nB1\n", 0600);
        FsyncFault = c.fsync;
        RenameFault = c.rename;
        int error = 0;
        EXPECT_FALSE(Replace("status.txt", "Route\nNO\n", &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ReadFile("status.txt"), "Route\nB1\n");
        EXPECT_EQ(Names(), std::vector<std::string>{"status.txt"});
    }
}

// The program's own rewrite of a data file, through its stream: a sync that
// fails is a failed close, and the file stays as it was.
TEST_F(FileReplace, AStreamWhoseSyncFailsLeavesTheOldFile) {
    WriteFile("status.txt", "Route\nB1\n", 0600);
    wchar_t path[ReplacementPathCapacity];
    ASSERT_TRUE(PlatformPathFromPosix(Path("status.txt").c_str(), path, ReplacementPathCapacity));
    std::FILE* file = _wfopen(path, L"w");
    ASSERT_NE(file, nullptr);
    std::fputws(L"Route\nNO\n", file);
    FsyncFault = {1, 0, EIO};
    EXPECT_EQ(CloseDataFile(file), EOF);
    EXPECT_EQ(ReadFile("status.txt"), "Route\nB1\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"status.txt"});
}

TEST_F(FileReplace, WhatCannotBeReplacedIsLeftAlone) {
    std::filesystem::create_directory(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo", "absent/status.txt"}) {
        SCOPED_TRACE(name);
        int error = 0;
        EXPECT_FALSE(Replace(name, "x", &error));
        EXPECT_NE(error, 0);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder"}));
}

// After the rename the new file is in place; a directory that did not sync
// may lose the rename in a power loss, and that is no success.
TEST_F(FileReplace, AFailedDirectorySyncIsReported) {
    WriteFile("status.txt", "Route\nB1\n", 0600);
    FsyncFault = {2, 0, EIO};
    int error = 0;
    EXPECT_FALSE(Replace("status.txt", "Route\nNO\n", &error));
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(ReadFile("status.txt"), "Route\nNO\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"status.txt"});
}

TEST_F(FileReplace, StreamedPiecesReachTheFileOnlyAtCommit) {
    WriteFile("logbook.txt", "old\n", 0640);
    FileReplacement first;
    FileReplacement second;
    ASSERT_TRUE(OpenFileReplacement(&first, Path("logbook.txt").c_str(), nullptr));
    ASSERT_TRUE(OpenFileReplacement(&second, Path("logbook.txt").c_str(), nullptr));
    // Two rewrites at once get names of their own, none guessable from the
    // other.
    EXPECT_STRNE(first.tempPath, second.tempPath);
    ASSERT_TRUE(WriteFileReplacement(&first, "Start ", 6, nullptr));
    ASSERT_TRUE(WriteFileReplacement(&first, "10:05\n", 6, nullptr));
    EXPECT_EQ(ReadFile("logbook.txt"), "old\n");
    AbandonFileReplacement(&second);
    ASSERT_TRUE(CommitFileReplacement(&first, nullptr));
    EXPECT_EQ(ReadFile("logbook.txt"), "Start 10:05\n");
    EXPECT_EQ(ModeOf("logbook.txt"), 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"logbook.txt"});
}

TEST_F(FileReplace, TemporaryFilesOfDeadWritersAreRemoved) {
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string deadPid = std::to_string(dead);
    const std::string ownPid = std::to_string(getpid());
    const std::string livePid = std::to_string(getppid());
    const std::vector<std::string> kept = {
        ".status.txt." + ownPid + "-3f2a.tmp",  // this process writes it
        ".status.txt." + livePid + "-3f2a.tmp", // its writer still runs
        ".status.txt." + deadPid + "-3f2a.txt", // not a temporary name
        ".status.txt." + deadPid + "-3G2A.tmp", // not one either
        "status.txt." + deadPid + "-3f2a.tmp",  // nor this
        "." + deadPid + "-1.tmp",               // nor this: no name
        "status.txt",
    };
    const std::vector<std::string> stale = {
        ".status.txt." + deadPid + "-0123456789abcdef.tmp",
        ".status.txt." + deadPid + "-7.tmp", // the older writer's counter
        ".logbook.txt." + deadPid + "-ff.tmp",
    };
    for (const std::string& name : kept) {
        WriteFile(name, "x", 0600);
    }
    for (const std::string& name : stale) {
        WriteFile(name, "x", 0600);
    }
    EXPECT_EQ(RemoveStaleReplacements(directory.c_str()), 3);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

} // namespace
