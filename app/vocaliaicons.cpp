// vocalia-icons DIR NAME: a build step, not installed. Writes the program's icon,
// drawn by the program's own artwork, as the desktop's icon theme wants it:
// DIR/hicolor/scalable/apps/NAME.svg and DIR/hicolor/SxS/apps/NAME.png.

#include "ui/artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int PngSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool writePng(const QDir &hicolor, const QString &name, int size)
{
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    if (!hicolor.mkpath(folder))
        return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    vocalia::drawProgramMark(p, QRectF(0, 0, size, size));
    p.end();
    return image.save(hicolor.filePath(folder + u'/' + name + QStringLiteral(".png")), "PNG");
}

bool writeSvg(const QDir &hicolor, const QString &name)
{
    const QString folder = QStringLiteral("scalable/apps");
    if (!hicolor.mkpath(folder))
        return false;
    constexpr int Size = 256;
    QSvgGenerator svg;
    svg.setFileName(hicolor.filePath(folder + u'/' + name + QStringLiteral(".svg")));
    svg.setSize(QSize(Size, Size));
    svg.setViewBox(QRect(0, 0, Size, Size));
    svg.setTitle(QStringLiteral("Vocalia"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    vocalia::drawProgramMark(p, QRectF(0, 0, Size, Size));
    return p.end();
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawn without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vocalia-icons DIR NAME\n");
        return 2;
    }
    const QDir hicolor(QDir(args.at(1)).filePath(QStringLiteral("hicolor")));
    const QString &name = args.at(2);
    bool ok = writeSvg(hicolor, name);
    for (const int size : PngSizes)
        ok = writePng(hicolor, name, size) && ok;
    if (!ok)
        std::fprintf(stderr, "vocalia-icons: cannot write the icons into %s\n", qPrintable(hicolor.path()));
    return ok ? 0 : 1;
}
