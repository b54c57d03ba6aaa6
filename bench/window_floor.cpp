// What Qt and the X server cost a window that shows a raster like the
// program's, with nothing else of the program: a window of the device's size
// at the zoom the program takes on this screen, whose client area is an image
// drawn in bands of 16 rows, as the program draws it. Every period the image
// changes (all of it, or one 16 x 16 tile of the raster) and is repainted;
// the CPU of the whole process per frame is printed, from the scheduler's
// count of its threads: FRAMES frames with all of it changing, then as many
// with one tile. With a MODE ("whole" or "tile") only that one, and with
// FRAMES 0 it runs until it is stopped, printing nothing, for a script that
// measures it from outside (bench/cycle_cpu.sh, beside the program under
// the same Xvfb).
// Usage: window_floor PERIOD_MS FRAMES [MODE]
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int BarHeight = 26;
constexpr int AreaHeight = ScreenHeight - 2 * BarHeight;
constexpr int Tile = 16;
constexpr int BandRows = 16;

long long ProcessCpuNs() {
    long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long ns = 0;
        schedstat >> ns;
        total += ns;
    }
    return total;
}

class Area : public QWidget {
  public:
    Area(QWidget* parent, int zoom)
        : QWidget(parent), image_(ScreenWidth * zoom, AreaHeight * zoom, QImage::Format_RGB32),
          zoom_(zoom) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        image_.fill(Qt::white);
    }
    // A new colour for the whole image or for one tile, repainted.
    void Change(bool whole, int frame) {
        const QRgb colour = qRgb(frame * 37 % 256, 120, 200);
        const QRect changed =
            whole ? image_.rect() : QRect(Tile * zoom_, Tile * zoom_, Tile * zoom_, Tile * zoom_);
        for (int y = changed.top(); y <= changed.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = changed.left(); x <= changed.right(); ++x) {
                row[x] = colour;
            }
        }
        update(changed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        for (const QRect& rect : event->region()) {
            for (int top = rect.top(); top <= rect.bottom(); top += BandRows) {
                const int rows = std::min(BandRows, rect.bottom() + 1 - top);
                painter.drawImage(QPoint(rect.left(), top), image_,
                                  QRect(rect.left(), top, rect.width(), rows));
            }
        }
    }

  private:
    QImage image_;
    int zoom_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int period = argc > 1 ? std::atoi(argv[1]) : 333;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    const std::string mode = argc > 3 ? argv[3] : "";
    // The program's zoom: the largest whole one at which the device screen
    // and a title bar fit the screen's available height.
    const int zoom = std::max(
        1, (QGuiApplication::primaryScreen()->availableGeometry().height() - 32) / ScreenHeight);
    QWidget window;
    window.setFixedSize(ScreenWidth * zoom, ScreenHeight * zoom);
    auto* area = new Area(&window, zoom);
    area->setGeometry(0, BarHeight * zoom, ScreenWidth * zoom, AreaHeight * zoom);
    window.show();

    const int warmUp = 5;
    bool whole = mode != "tile";
    int frame = 0;
    long long started = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (frames == 0) {
            area->Change(whole, frame++);
            return;
        }
        if (frame == warmUp) {
            started = ProcessCpuNs();
        }
        if (frame == warmUp + frames) {
            std::printf("%s: %.0f us CPU per frame at zoom %d\n",
                        whole ? "whole client area changed" : "one tile changed",
                        static_cast<double>(ProcessCpuNs() - started) / 1e3 / frames, zoom);
            std::fflush(stdout);
            if (!whole || !mode.empty()) {
                QApplication::quit();
                return;
            }
            whole = false;
            frame = 0;
            return;
        }
        area->Change(whole, frame);
        ++frame;
    });
    timer.start(period);
    return QApplication::exec();
}
