/*
 * Writes an animated GIF through giflib into a replacement file that takes the target's name only
 * once complete. Open writes the header and loop extension, Add writes one frame with its own
 * colour table, and Finish closes the GIF and commits the file. giflib's output passes through
 * WriteToFile, which keeps the system's error in the shared output state so that Fail can report
 * it. A failed write or a frame of the wrong size discards the whole file, after which Add and
 * Finish return false.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int MaxColours = 256;
constexpr int CubeSteps = 6;

// Colour table of one frame: its colours in order of appearance and each
// pixel's index, by an open-addressed table of the colours seen.
struct Palette {
    GifColorType colours[MaxColours];
    int count = 0;
};

std::uint32_t Slot(QRgb rgb, std::uint32_t mask) {
    // The multiplication spreads similar colours over the table, and the mask keeps the slot
    // inside it, which requires a power of two as table size.
    return ((rgb & 0xffffffu) * 2654435761u >> 8) & mask;
}

// The frame's pixels as indices into its own colours; false when it has
// more than 256.
bool IndexExactly(const QImage& frame, Palette* palette, std::vector<GifPixelType>* pixels) {
    // At most 256 of the 1024 slots are ever filled, so the probing below always reaches either
    // the colour or a free slot.
    constexpr std::uint32_t TableSize = 1024;
    QRgb keys[TableSize];
    int values[TableSize];
    for (int& value : values) {
        value = -1;
    }
    palette->count = 0;
    GifPixelType* out = pixels->data();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            // Alpha is dropped, so pixels that differ in nothing else share one entry.
            const QRgb rgb = row[x] & 0xffffffu;
            std::uint32_t slot = Slot(rgb, TableSize - 1);
            while (values[slot] >= 0 && keys[slot] != rgb) {
                slot = (slot + 1) & (TableSize - 1);
            }
            if (values[slot] < 0) {
                // The 257th colour ends the attempt. Palette and pixels are then half filled,
                // which does no harm because IndexByCube overwrites both.
                if (palette->count == MaxColours) {
                    return false;
                }
                keys[slot] = rgb;
                values[slot] = palette->count;
                palette->colours[palette->count] = GifColorType{
                    static_cast<GifByteType>(qRed(rgb)), static_cast<GifByteType>(qGreen(rgb)),
                    static_cast<GifByteType>(qBlue(rgb))};
                ++palette->count;
            }
            *out++ = static_cast<GifPixelType>(values[slot]);
        }
    }
    return true;
}

int CubeStep(int channel) {
    // Splits 0 to 255 into six bands: 42 gives step 0, 43 gives step 1 and 255 gives step 5.
    return (channel * CubeSteps) / 256;
}

GifByteType CubeLevel(int step) {
    // Spreads the steps over the full range, 51 apart, so that step 0 stays 0 and step 5 becomes
    // 255.
    return static_cast<GifByteType>(step * 255 / (CubeSteps - 1));
}

// A frame of many colours: each pixel to the nearest lower step of a colour
// cube.
void IndexByCube(const QImage& frame, Palette* palette, std::vector<GifPixelType>* pixels) {
    // 216 colours, which fits the 256 a table can hold. Entry i stands for red * 36 + green * 6 +
    // blue in steps, the same formula that gives the pixels their indices below.
    palette->count = CubeSteps * CubeSteps * CubeSteps;
    for (int i = 0; i < palette->count; ++i) {
        palette->colours[i] =
            GifColorType{CubeLevel(i / (CubeSteps * CubeSteps)),
                         CubeLevel(i / CubeSteps % CubeSteps), CubeLevel(i % CubeSteps)};
    }
    GifPixelType* out = pixels->data();
    for (int y = 0; y < frame.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            *out++ = static_cast<GifPixelType>(
                (CubeStep(qRed(row[x])) * CubeSteps + CubeStep(qGreen(row[x]))) * CubeSteps +
                CubeStep(qBlue(row[x])));
        }
    }
}

// A colour table holds a power of two of entries, at least two.
int TableSizeFor(int count) {
    // 5 colours need a table of 8, and the cube's 216 need 256.
    int size = 2;
    while (size < count) {
        size *= 2;
    }
    return size;
}

// giflib's words for an error code (it has none for 0).
std::string ErrorText(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "write failed";
}

std::string GifError(const GifFileType* gif) {
    return ErrorText(gif != nullptr ? gif->Error : E_GIF_ERR_WRITE_FAILED);
}

// giflib's output: the writer's replacement file, every write checked; the
// first failure is kept for the message.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    // UserData is the output_ pointer that Open hands to EGifOpen, so the writer must stay at the
    // same address while the GIF is open.
    auto* output = static_cast<GifWriter::Output*>(gif->UserData);
    int error = 0;
    if (!WriteFileReplacement(&output->replacement, reinterpret_cast<const char*>(bytes),
                              static_cast<std::size_t>(count), &error)) {
        output->error = output->error != 0 ? output->error : error;
        // A count short of the one asked for is how giflib learns that the write failed.
        return 0;
    }
    return count;
}

} // namespace

GifWriter::~GifWriter() {
    Discard();
}

bool GifWriter::Open(const std::string& path, int width, int height, int delayCentiseconds) {
    path_ = path;
    width_ = width;
    height_ = height;
    delay_ = delayCentiseconds;
    output_.error = 0;
    int errorNumber = 0;
    if (!OpenFileReplacement(&output_.replacement, path.c_str(), &errorNumber)) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errorNumber);
        return false;
    }
    output_.open = true;
    int error = 0;
    gif_ = EGifOpen(&output_, WriteToFile, &error);
    if (gif_ == nullptr) {
        error_ = "cannot write " + path_ + ": " + ErrorText(error);
        Discard();
        return false;
    }
    // The loop and delay extensions belong to the 89a format, so the version is set before the
    // header goes out.
    EGifSetGifVersion(gif_, true);
    // No global colour table is given, since each frame brings its own.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
        return Fail("cannot write");
    }
    // Played in a loop for ever.
    static const GifByteType Application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // The last two bytes are the repeat count, where zero means without end.
    static const GifByteType Loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof Application, Application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof Loop, Loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return Fail("cannot write");
    }
    return true;
}

bool GifWriter::Add(const QImage& image) {
    if (gif_ == nullptr) {
        return false;
    }
    if (image.width() != width_ || image.height() != height_) {
        Discard();
        error_ = "a frame of another size than the first";
        return false;
    }
    // The indexing functions read rows as 32-bit QRgb values, so other formats are converted
    // first.
    const QImage frame =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    std::vector<GifPixelType> pixels(static_cast<std::size_t>(width_) * height_);
    Palette palette;
    if (!IndexExactly(frame, &palette, &pixels)) {
        IndexByCube(frame, &palette, &pixels);
    }
    // Entries beyond the frame's own colours are padded with black.
    std::vector<GifColorType> table(TableSizeFor(palette.count), GifColorType{0, 0, 0});
    std::copy(palette.colours, palette.colours + palette.count, table.begin());
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
    if (map == nullptr) {
        return Fail("out of memory for");
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it must be written before the
    // image descriptor.
    bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                                    extension) != GIF_ERROR &&
                   EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
    for (int y = 0; written && y < height_; ++y) {
        written = EGifPutLine(gif_, pixels.data() + static_cast<std::size_t>(y) * width_, width_) !=
                  GIF_ERROR;
    }
    // The image descriptor has its own copy of the map, so this one is freed whether or not the
    // writing worked.
    GifFreeMapObject(map);
    return written || Fail("cannot write");
}

bool GifWriter::Finish() {
    if (gif_ == nullptr) {
        return false;
    }
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    // Cleared before the result is checked, because the handle is gone after closing and Fail
    // would otherwise close it again through Discard.
    gif_ = nullptr;
    if (closed == GIF_ERROR) {
        return Fail("cannot write");
    }
    // Synced and named only now: a full disk shows here at the latest.
    output_.open = false;
    int errorNumber = 0;
    if (!CommitFileReplacement(&output_.replacement, &errorNumber)) {
        error_ = "cannot write " + path_ + ": " + std::strerror(errorNumber);
        return false;
    }
    return true;
}

bool GifWriter::Fail(const std::string& what) {
    // The message is put together before Discard, which closes the handle that GifError reads. A
    // system error from the file says more than giflib's code and takes precedence.
    error_ = what + " " + path_ + ": " +
             (output_.error != 0 ? std::strerror(output_.error) : GifError(gif_));
    Discard();
    return false;
}

void GifWriter::Discard() {
    // The GIF is closed first because closing can still write through output_, which needs the
    // replacement open. Both steps check their state, so repeated calls, such as the destructor's
    // after a failure, do nothing.
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        gif_ = nullptr;
    }
    if (output_.open) {
        AbandonFileReplacement(&output_.replacement);
        output_.open = false;
    }
}
