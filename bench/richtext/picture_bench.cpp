// A note holding a 5 MB picture, to and from the flat RTFD kept in the store.
// Targets: under 50 ms each way; the picture is decoded only when first shown.
#include "attachments.h"
#include "richtext.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Noise does not compress, so the PNG is about as large as its pixels.
QByteArray noisePng(int side)
{
    // Four bytes a pixel: a side of 1150 gives 1150 × 1150 × 4 = 5,290,000 bytes, the 5 MB wanted.
    QImage image(side, side, QImage::Format_ARGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < side; ++y) {
        // Each row is fetched by its own scanLine call, so nothing here depends on how rows follow
        // each other in memory.
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = random->generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // For PNG, quality 0 asks Qt for the strongest compression, which still gains next to nothing
    // on noise.
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// Needs at least one run, since the middle element is read unconditionally. With 15 runs it is
// index 7, with a single run index 0.
template<typename F>
double medianMs(int runs, F&& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QByteArray picture = noisePng(1150);

    QTextDocument note;
    QTextCursor cursor(&note);
    cursor.insertText(QStringLiteral("A note with a picture:\n"));
    attachments::insert(cursor, {QStringLiteral("photo.png"), picture});
    cursor.insertText(QStringLiteral("\nand a line after it."));

    QByteArray flat;
    // Each run overwrites flat, and the last result is what the reading below starts from.
    const double toFlat = medianMs(15, [&] { flat = richtext::toFlatRtfd(note).value(); });
    // The document is created and destroyed inside the timed call, so both count towards the
    // reading time.
    const double fromFlat = medianMs(15, [&] {
        QTextDocument back;
        if (!richtext::loadFlatRtfd(flat, back))
            qFatal("the flat RTFD did not read back");
    });

    // Loaded again outside any timing, so that the first request for the picture is still to come
    // when firstShow is taken.
    QTextDocument shown;
    richtext::loadFlatRtfd(flat, shown);
    QUrl url;
    // The picture's address is the name in its image format. The last one found wins, which is
    // enough for a note with one picture.
    for (const QTextFormat& format : shown.allFormats()) {
        if (format.isImageFormat())
            url = QUrl(format.toImageFormat().name());
    }
    // One run only: a second request would no longer be the first, and a median over several would
    // hide the decoding.
    const double firstShow =
        medianMs(1, [&] { shown.resource(QTextDocument::ImageResource, url); });
    const double againShow =
        medianMs(15, [&] { shown.resource(QTextDocument::ImageResource, url); });

    std::printf("picture: %.2f MB PNG, flat RTFD %.2f MB\n", picture.size() / 1e6,
                flat.size() / 1e6);
    std::printf("toFlatRtfd:   %8.2f ms (target < 50)\n", toFlat);
    std::printf("loadFlatRtfd: %8.2f ms (target < 50)\n", fromFlat);
    std::printf("first display decode: %8.2f ms, later: %.3f ms\n", firstShow, againShow);
    return 0;
}
