#include "attachments.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QUuid>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace attachments {

namespace {

// QTextDocument keeps one resource per URL whatever its type, so the attachment
// travels in its image format instead, and the picture to show is the document's
// image resource under the format's name, decoded the first time it is painted.
constexpr int attachmentProperty = QTextFormat::UserProperty + 0xA77;

const QString& scheme()
{
    static const QString name = QStringLiteral("attachment");
    return name;
}

// The icon for what cannot be shown, in points; drawn at twice that in pixels.
constexpr QSize iconSize(120, 84);
constexpr qreal iconScale = 2.0;

QImage fileIcon(const QString& fileName)
{
    QImage image(iconSize * int(iconScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(iconScale);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = iconSize.width();

    // A sheet of paper with a folded corner.
    const QRectF sheet(width / 2 - 20, 4, 40, 50);
    const qreal fold = 12;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor(120, 120, 120), 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(outline);
    QPainterPath corner;
    corner.moveTo(sheet.right() - fold, sheet.top());
    corner.lineTo(sheet.right() - fold, sheet.top() + fold);
    corner.lineTo(sheet.right(), sheet.top() + fold);
    painter.setBrush(QColor(225, 225, 225));
    painter.drawPath(corner);

    QFont font = QGuiApplication::font();
    const QString extension = QFileInfo(fileName).suffix().toUpper().left(4);
    if (!extension.isEmpty()) {
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(sheet.adjusted(2, fold, -2, -4), Qt::AlignCenter, extension);
    }

    font.setPixelSize(11);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    const QString name = metrics.elidedText(fileName, Qt::ElideMiddle, width - 8);
    painter.drawText(QRectF(4, sheet.bottom() + 6, width - 8, metrics.height() + 2),
                     Qt::AlignHCenter | Qt::AlignTop, name);
    return image;
}

// Dynamic properties of the document: its screen's pixel ratio and the names
// of the pictures decoded so far.
constexpr char ratioProperty[] = "quillmoteDevicePixelRatio";
constexpr char decodedProperty[] = "quillmoteDecodedPictures";

// The picture as it is shown: decoded, turned upright per its metadata, never
// written back anywhere. With a shown size (in pixels) it is decoded at that
// size when smaller than the picture, so a large photo shown small is never held
// whole. What no image plugin reads becomes the file icon, or a null image off
// the UI thread (the icon is drawn with the application's fonts).
QImage displayImage(const Attachment& attachment, QSize shown = {}, bool iconWhenUnread = true)
{
    QByteArray bytes = attachment.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!shown.isEmpty()) {
        // The scaled size is of the picture as stored, before it is turned upright.
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            shown.transpose();
        const QSize natural = reader.size();
        if (natural.isValid() && shown.width() < natural.width() &&
            shown.height() < natural.height())
            reader.setScaledSize(shown);
    }
    QImage image = reader.read();
    return image.isNull() && iconWhenUnread ? fileIcon(attachment.fileName) : image;
}

// Size in points of what insert() shows when no size is given; reads only the
// picture's header.
QSizeF naturalSize(const Attachment& attachment)
{
    QByteArray bytes = attachment.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return iconSize;
    QSize size = reader.size();
    if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid())
        return displayImage(attachment).deviceIndependentSize(); // no size in the header
    return size.isEmpty() ? QSizeF(iconSize) : QSizeF(size);
}

std::optional<Attachment> attachmentOf(const QTextFormat& format)
{
    const QVariant value = format.property(attachmentProperty);
    if (value.metaType() != QMetaType::fromType<Attachment>())
        return std::nullopt;
    return value.value<Attachment>();
}

// The shown size in pixels of a picture in a document of the given pixel ratio.
QSize shownPixels(const QTextFormat& format, const QTextDocument& document)
{
    const QTextImageFormat image = format.toImageFormat();
    const QVariant stored = document.property(ratioProperty);
    const qreal ratio = stored.isValid() ? stored.toReal() : 1.0;
    if (!image.hasProperty(QTextFormat::ImageWidth) ||
        !image.hasProperty(QTextFormat::ImageHeight) || !(ratio > 0))
        return {};
    return QSizeF(image.width() * ratio, image.height() * ratio).toSize();
}

// A picture handed to a pool thread before it is first painted. Whoever comes
// first decodes it: a picture asked for before a thread took it is decoded
// where it is asked for, never waited on behind other pictures.
struct AheadDecode
{
    enum class State
    {
        Queued,
        Running,
        Finished,
        Taken,
    };
    std::mutex mutex;
    std::condition_variable finished;
    State state = State::Queued;
    QImage image; // null: no image plugin reads it
};

// The decodes started for one document, by image name; dies with the document
// while pool threads still hold their own share of each.
class AheadDecodes final : public QObject
{
public:
    static constexpr char name[] = "quillmoteAheadDecodes";
    using QObject::QObject;
    QHash<QString, std::shared_ptr<AheadDecode>> pictures;

    static AheadDecodes* of(const QTextDocument& document)
    {
        return document.findChild<AheadDecodes*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    }
};

// Decodes an attachment's picture when the document first asks for it and keeps the
// result as the image resource, so it is decoded once. Other URLs go to the
// provider that was there before.
struct ImageProvider
{
    QTextDocument* document = nullptr;
    QTextDocument::ResourceProvider next;

    // The picture decoded ahead on a pool thread, waited for if one is at it;
    // nothing when none was started or no thread has taken it yet.
    [[nodiscard]] std::optional<QImage> takeAhead(const QString& name) const
    {
        AheadDecodes* decodes = AheadDecodes::of(*document);
        if (decodes == nullptr)
            return std::nullopt;
        const std::shared_ptr<AheadDecode> ahead = decodes->pictures.take(name);
        if (!ahead)
            return std::nullopt;
        std::unique_lock lock(ahead->mutex);
        if (ahead->state == AheadDecode::State::Queued) {
            ahead->state = AheadDecode::State::Taken;
            return std::nullopt;
        }
        ahead->finished.wait(lock, [&] { return ahead->state == AheadDecode::State::Finished; });
        return std::move(ahead->image);
    }

    QVariant operator()(const QUrl& url) const
    {
        if (url.scheme() == scheme()) {
            const QString name = url.toString();
            const QList<QTextFormat> formats = document->allFormats();
            for (const QTextFormat& format : formats) {
                if (!format.isImageFormat() || format.toImageFormat().name() != name)
                    continue;
                if (const auto attachment = attachmentOf(format)) {
                    QImage image;
                    if (std::optional<QImage> ahead = takeAhead(name))
                        image = ahead->isNull() ? fileIcon(attachment->fileName) : *ahead;
                    else
                        image = displayImage(*attachment, shownPixels(format, *document));
                    document->addResource(QTextDocument::ImageResource, url, image);
                    QStringList decoded = document->property(decodedProperty).toStringList();
                    decoded.append(name);
                    document->setProperty(decodedProperty, decoded);
                    return image;
                }
            }
        }
        return next ? next(url) : QVariant();
    }
};

void installImageProvider(QTextDocument& document)
{
    QTextDocument::ResourceProvider current = document.resourceProvider();
    if (current && current.target<ImageProvider>())
        return;
    document.setResourceProvider(ImageProvider{&document, std::move(current)});
}

} // namespace

bool isSafeFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

void insert(QTextCursor& cursor, const Attachment& attachment, QSizeF displaySize)
{
    QTextDocument* document = cursor.document();
    if (!document)
        return;
    installImageProvider(*document);

    QUrl url;
    url.setScheme(scheme());
    url.setPath(QUuid::createUuid().toString(QUuid::WithoutBraces));

    const QSizeF size = displaySize.isEmpty() ? naturalSize(attachment) : displaySize;
    QTextImageFormat format;
    format.setName(url.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setProperty(attachmentProperty, QVariant::fromValue(attachment));
    cursor.insertImage(format);
}

void adopt(QTextDocument& document)
{
    installImageProvider(document);
}

void setDevicePixelRatio(QTextDocument& document, qreal ratio)
{
    document.setProperty(ratioProperty, ratio);
}

void decodeAhead(QTextDocument& document)
{
    const QStringList decoded = document.property(decodedProperty).toStringList();
    AheadDecodes* decodes = AheadDecodes::of(document);
    const QList<QTextFormat> formats = document.allFormats();
    if (decodes) {
        // Pictures of content that was replaced are never asked for: dropped,
        // and not decoded at all when no thread has taken them yet.
        QSet<QString> names;
        for (const QTextFormat& format : formats) {
            if (format.isImageFormat())
                names.insert(format.toImageFormat().name());
        }
        for (auto it = decodes->pictures.begin(); it != decodes->pictures.end();) {
            if (names.contains(it.key())) {
                ++it;
                continue;
            }
            {
                const std::scoped_lock lock((*it)->mutex);
                if ((*it)->state == AheadDecode::State::Queued)
                    (*it)->state = AheadDecode::State::Taken;
            }
            it = decodes->pictures.erase(it);
        }
    }
    for (const QTextFormat& format : formats) {
        if (!format.isImageFormat())
            continue;
        const QString name = format.toImageFormat().name();
        const std::optional<Attachment> attachment = attachmentOf(format);
        if (!attachment || decoded.contains(name) || (decodes && decodes->pictures.contains(name)))
            continue;
        if (decodes == nullptr) {
            decodes = new AheadDecodes(&document);
            decodes->setObjectName(QLatin1String(AheadDecodes::name));
        }
        auto ahead = std::make_shared<AheadDecode>();
        decodes->pictures.insert(name, ahead);
        // The thread gets its own share of the bytes and of the outcome.
        QThreadPool::globalInstance()->start(
            [ahead, bytes = attachment->bytes, shown = shownPixels(format, document)] {
                {
                    const std::scoped_lock lock(ahead->mutex);
                    if (ahead->state != AheadDecode::State::Queued)
                        return;
                    ahead->state = AheadDecode::State::Running;
                }
                QImage image = displayImage(Attachment{QString(), bytes}, shown, false);
                {
                    const std::scoped_lock lock(ahead->mutex);
                    ahead->image = std::move(image);
                    ahead->state = AheadDecode::State::Finished;
                }
                ahead->finished.notify_all();
            });
    }
}

bool isDecoded(const QTextDocument& document, const QTextImageFormat& format)
{
    return document.property(decodedProperty).toStringList().contains(format.name());
}

std::optional<Attachment> find(const QTextDocument& document, const QTextImageFormat& format)
{
    Q_UNUSED(document);
    return attachmentOf(format);
}

std::vector<Attachment> all(const QTextDocument& document)
{
    std::vector<Attachment> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            if (const auto attachment = attachmentOf(fragment.charFormat())) {
                // Equal neighbouring objects share one fragment, one character each.
                for (int i = 0; i < fragment.length(); ++i)
                    found.push_back(*attachment);
            }
        }
    }
    return found;
}

} // namespace attachments
