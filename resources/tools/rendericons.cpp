// Renders the program's SVG icon into the PNG sizes of the hicolor icon theme:
//   quillmote-rendericons <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/apps/quillmote.png for each size.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Returns 2 for bad arguments and 1 for an unreadable icon or a failed write. Sizes are handled
// one by one, so the PNGs written before a bad size stay on disk.
int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fputs("usage: quillmote-rendericons ICON.svg OUTPUT-FOLDER SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "quillmote-rendericons: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir output(args.at(2));
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        // Checked before the image is allocated: at 4096 its four bytes per pixel already take 64
        // MiB.
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "quillmote-rendericons: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the icon paints
        // nothing.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = output.filePath(folder + QStringLiteral("/quillmote.png"));
        // The folder comes first, since saving an image does not create it: size 48 needs
        // 48x48/apps. An existing folder counts as success.
        if (!output.mkpath(folder) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "quillmote-rendericons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
