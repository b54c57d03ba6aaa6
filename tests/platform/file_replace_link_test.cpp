// A link planted at the very name a rewrite picks for its temporary file (in
// a club folder or /tmp that others may write) redirects nothing: the
// temporary file is created exclusively, never through a link, and another
// unpredictable name is tried.
#include "platform/file_replace.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// The random bytes of the next calls made known in advance: each of the
// next PredictableCalls calls gives bytes of 0xAB.
namespace {
int PredictableCalls = 0;
} // namespace

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
    using GetRandom = ssize_t (*)(void*, size_t, unsigned int);
    static const auto real = reinterpret_cast<GetRandom>(dlsym(RTLD_NEXT, "getrandom"));
    if (PredictableCalls > 0) {
        --PredictableCalls;
        std::memset(buffer, 0xAB, length);
        return static_cast<ssize_t>(length);
    }
    return real(buffer, length, flags);
}

namespace {

namespace fs = std::filesystem;

class PlantedLink : public TempDirectory {
  protected:
    void SetUp() override {
        TempDirectory::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteFile("waypoints.txt", "MINE 46.5 7.25 R\n");
        ASSERT_EQ(chmod(Path("waypoints.txt").c_str(), 0640), 0);
        WriteFile("victim", "precious\n");
        // The name the first predictable bytes give.
        planted = Path(".waypoints.txt." + std::to_string(getpid()) + "-abababababababab.tmp");
        fs::create_symlink(Path("victim"), planted);
    }
    void TearDown() override {
        PredictableCalls = 0;
        TempDirectory::TearDown();
    }

    bool Replace(const std::string& text, int* error) const {
        return ReplaceFileWhole(Path("waypoints.txt").c_str(), text.data(), text.size(), error);
    }

    std::string planted;
};

TEST_F(PlantedLink, AnotherNameIsTakenAndTheLinkedFileStays) {
    PredictableCalls = 1;
    int error = 0;
    ASSERT_TRUE(Replace("NEW 46.6 7.3 R\n", &error)) << std::strerror(error);
    EXPECT_EQ(PredictableCalls, 0); // the planted name was the first one tried
    EXPECT_EQ(ReadFile("victim"), "precious\n");
    EXPECT_EQ(ReadFile("waypoints.txt"), "NEW 46.6 7.3 R\n");
    struct stat info {};
    ASSERT_EQ(stat(Path("waypoints.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::is_symlink(planted));
}

TEST_F(PlantedLink, WhenEveryNameIsTakenNothingIsWritten) {
    PredictableCalls = 1000;
    int error = 0;
    EXPECT_FALSE(Replace("NEW 46.6 7.3 R\n", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadFile("victim"), "precious\n");
    EXPECT_EQ(ReadFile("waypoints.txt"), "MINE 46.5 7.25 R\n");
}

} // namespace
