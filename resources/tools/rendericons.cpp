// Renders an SVG into square PNGs at build time, so that the program itself
// never loads Qt SVG:
//   quillmote-rendericons [--opacity O] ICON.svg OUTPUT SIZE...
// writes OUTPUT for each size, with every "%1" in it replaced by the size.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    qreal opacity = 1;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--opacity")) {
        bool ok = false;
        opacity = args.at(1).toDouble(&ok);
        if (!ok || opacity <= 0 || opacity > 1) {
            std::fprintf(stderr, "quillmote-rendericons: bad opacity %s\n", qPrintable(args.at(1)));
            return 2;
        }
        args.remove(0, 2);
    }
    if (args.size() < 3 || !args.at(1).contains(QLatin1String("%1"))) {
        std::fputs("usage: quillmote-rendericons [--opacity O] ICON.svg OUTPUT-WITH-%1 SIZE...\n",
                   stderr);
        return 2;
    }
    QSvgRenderer renderer(args.at(0));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "quillmote-rendericons: cannot read %s\n", qPrintable(args.at(0)));
        return 1;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 1 || size > 4096) {
            std::fprintf(stderr, "quillmote-rendericons: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        // The same painting the program once did at run time, pixel for pixel.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(opacity);
            renderer.render(&painter, QRectF(0, 0, size, size));
        }
        const QString path = args.at(1).arg(size);
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "quillmote-rendericons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
