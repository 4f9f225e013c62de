// The icons are rendered from resources/*.svg at build time; the program never
// loads Qt SVG. Each embedded icon must be there at the sizes it is shown at and
// look as the SVG drawn at that size does.
#include "appmenus.h"
#include "noteicons.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QImage renderSvg(const QString& name, int pixels, qreal ratio, qreal opacity)
{
    QSvgRenderer svg(QStringLiteral(QUILLMOTE_RESOURCES_DIR "/") + name);
    if (!svg.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    svg.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noteIcon_data()
    {
        QTest::addColumn<noteicons::Icon>("which");
        QTest::addColumn<QString>("svg");
        QTest::addColumn<qreal>("ratio");
        const std::pair<noteicons::Icon, const char*> icons[] = {
            {noteicons::Icon::Palette, "palette"},
            {noteicons::Icon::TextFormat, "textformat"},
            {noteicons::Icon::Minus, "minus"},
            {noteicons::Icon::Plus, "plus"},
            {noteicons::Icon::More, "ellipsis-circle"},
            {noteicons::Icon::Trash, "trash"},
            {noteicons::Icon::Lock, "lock"},
        };
        for (const auto& [which, name] : icons) {
            for (const qreal ratio : {1.0, 2.0}) {
                QTest::addRow("%s@%gx", name, ratio)
                    << which << u"icons/%1.svg"_s.arg(QLatin1String(name)) << ratio;
            }
        }
    }

    // The right drawing for each button, at both ratios, with the top bar's
    // 0.65 opacity and not scaled from another size.
    void noteIcon()
    {
        QFETCH(noteicons::Icon, which);
        QFETCH(QString, svg);
        QFETCH(qreal, ratio);
        const QIcon& icon = noteicons::icon(which);
        QVERIFY(!icon.isNull());
        const int pixels = qRound(noteicons::iconSize * ratio);
        const QPixmap pixmap = icon.pixmap(QSize(noteicons::iconSize, noteicons::iconSize), ratio);
        QCOMPARE(pixmap.size(), QSize(pixels, pixels));
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        const QImage expected = renderSvg(svg, pixels, ratio, 0.65);
        QVERIFY(!expected.isNull());
        QVERIFY(opaquePixels(expected) > 0);
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }

    void programIcon_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        // Window icons (16, 32, 48), X11 and StatusNotifier trays (16 to 24,
        // 22 to 64), the about panel (64) and large previews, at 1x and 2x.
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side) << side << 1.0;
        for (const int side : {16, 22, 24, 32, 48, 64, 128})
            QTest::addRow("%d@2x", side) << side << 2.0;
    }

    // Each size is drawn for itself, not scaled from a neighbour, and the
    // embedded icon wins over the theme's and the drawn one.
    void programIcon()
    {
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        const QIcon icon = appmenus::programIcon();
        const int pixels = qRound(side * ratio);
        QVERIFY2(icon.availableSizes().contains(QSize(pixels, pixels)),
                 qPrintable(u"no %1 px icon"_s.arg(pixels)));
        const QPixmap pixmap = icon.pixmap(QSize(side, side), ratio);
        QCOMPARE(pixmap.size(), QSize(pixels, pixels));
        QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 renderSvg(u"quillmote.svg"_s, pixels, ratio, 1.0));
    }
};

QTEST_MAIN(TestIcons)
#include "test_icons.moc"
