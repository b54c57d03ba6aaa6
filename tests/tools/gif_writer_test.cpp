// The GIF written frame by frame: read back by Qt's own GIF reader, every
// frame's pixels as given, ten frames a second, looping; a file that cannot
// be written whole is never left under its name.
#include "gif_writer.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GifWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/gif-writer-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        path = directory + "/flight.gif";
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string directory;
    std::string path;
};

// A frame of the program's few colours, different in each frame.
QImage FewColours(int number) {
    QImage frame(240, 268, QImage::Format_RGB32);
    frame.fill(qRgb(130, 255, 150));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 240; ++x) {
            frame.setPixel(x, y, (x + number) % 7 == 0 ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
        }
    }
    frame.setPixel(number, 200, qRgb(0, 0, 255));
    return frame;
}

// A frame of 65536 colours.
QImage ManyColours() {
    QImage frame(240, 268, QImage::Format_RGB32);
    for (int y = 0; y < 268; ++y) {
        for (int x = 0; x < 240; ++x) {
            frame.setPixel(x, y, qRgb(x, y % 256, (x * y) % 256));
        }
    }
    return frame;
}

TEST_F(GifWriterTest, FramesReadBackAsTheyWereDrawn) {
    GifWriter gif;
    ASSERT_TRUE(gif.Open(path, 240, 268, 10)) << gif.Error();
    const std::vector<QImage> frames = {FewColours(1), FewColours(2), FewColours(3)};
    for (const QImage& frame : frames) {
        ASSERT_TRUE(gif.Add(frame)) << gif.Error();
    }
    EXPECT_FALSE(fs::exists(path)); // not before it is whole
    ASSERT_TRUE(gif.Finish()) << gif.Error();

    QImageReader reader(QString::fromStdString(path), "gif");
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), -1); // for ever
    for (const QImage& frame : frames) {
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(reader.nextImageDelay(), 100);
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), frame);
    }
    EXPECT_EQ(fs::directory_iterator(directory)->path(), fs::path(path)); // nothing else left
}

TEST_F(GifWriterTest, AFrameOfManyColoursTakesTheColourCube) {
    GifWriter gif;
    ASSERT_TRUE(gif.Open(path, 240, 268, 10));
    ASSERT_TRUE(gif.Add(ManyColours()));
    ASSERT_TRUE(gif.Finish());
    const QImage read =
        QImage(QString::fromStdString(path), "gif").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(read.isNull());
    // Each channel down to the step below it of 0, 51, 102, 153, 204, 255.
    EXPECT_EQ(read.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(read.pixel(239, 255), qRgb(255, 255, 0)); // (239, 255, 239 * 255 % 256 = 17)
    EXPECT_EQ(read.pixel(100, 50), qRgb(102, 51, 153)); // (100, 50, 5000 % 256 = 136)
}

// A file size limit (as a full disk would) cuts the writing: the file does
// not take its name, and no part of it is left.
TEST_F(GifWriterTest, AFileThatCannotBeWrittenWholeIsRemoved) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        GifWriter gif;
        bool written = gif.Open(path, 240, 268, 10);
        for (int i = 0; written && i < 40; ++i) {
            written = gif.Add(FewColours(i));
        }
        written = written && gif.Finish();
        _exit(!written && !gif.Error().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(GifWriterTest, AFrameOfAnotherSizeIsRefused) {
    GifWriter gif;
    ASSERT_TRUE(gif.Open(path, 240, 268, 10));
    EXPECT_FALSE(gif.Add(QImage(100, 100, QImage::Format_RGB32)));
    EXPECT_FALSE(gif.Finish());
    EXPECT_TRUE(fs::is_empty(directory));
}

} // namespace
