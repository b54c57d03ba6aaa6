// Build step: the program's icon resource as PNG files for the hicolor icon
// theme, at its own 32 x 32 pixels and at whole multiples of it, each pixel
// kept square and sharp.
//   render_icon OUTDIR   writes OUTDIR/NxN/apps/tarnwheel.png
#include "platform/qt/icon_image.h"
#include "platform/win_resources.h"
#include "resources/dialog_resources.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: render_icon OUTDIR\n", stderr);
        return 2;
    }
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const IconImage* icon = IconOfHandle(LoadIconW(nullptr, MAKEINTRESOURCEW(MainIconResource)));
    if (icon == nullptr) {
        std::fputs("render_icon: the program has no icon resource\n", stderr);
        return 1;
    }
    const QImage image = ImageFromIcon(*icon);
    const QString outDirectory = QString::fromLocal8Bit(argv[1]);
    for (const int factor : {1, 2, 4, 8}) {
        const int size = icon->width * factor;
        const QString directory =
            QStringLiteral("%1/%2x%3/apps").arg(outDirectory).arg(size).arg(icon->height * factor);
        const QImage scaled = image.scaled(size, icon->height * factor, Qt::IgnoreAspectRatio,
                                           Qt::FastTransformation);
        if (!QDir().mkpath(directory) ||
            !scaled.save(directory + QStringLiteral("/tarnwheel.png"))) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(directory));
            return 1;
        }
    }
    return 0;
}
