// How pictures and other attached files live inside a QTextDocument.
//
// An attachment stands in the text as one object character carrying a
// QTextImageFormat whose name() is a unique "attachment:" URL. The format itself
// carries the Attachment (original bytes and file name) as a property, so it is
// written back byte for byte and never re-encoded, and travels with the format
// through copies of the text. The picture to show (the decoded image, or a small
// file icon with the name for what cannot be shown) is made on first request by
// the document's resource provider and then kept as its image resource: a
// QTextDocument holds only one resource per URL.
// The format's width() and height() are the displayed size in points.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QTextCursor;
class QTextDocument;
class QTextImageFormat;

struct Attachment
{
    QString fileName; // a single path component
    QByteArray bytes;

    friend bool operator==(const Attachment&, const Attachment&) = default;
};
Q_DECLARE_METATYPE(Attachment)

namespace attachments {

// True when name is one path component that stays inside a package: not empty,
// no '/', not "." or "..", no NUL.
[[nodiscard]] bool isSafeFileName(const QString& name);

// Inserts the attachment at the cursor. displaySize in points; when empty, the
// picture's natural size (or the icon's) is used.
void insert(QTextCursor& cursor, const Attachment& attachment, QSizeF displaySize = {});

// Lets the document show attachments whose formats came in by copying text
// (a fragment from another document) rather than through insert().
void adopt(QTextDocument& document);

// The pixels per point of the screen that shows the document (default 1): a
// picture is decoded at its shown size times this, never larger than it is.
void setDevicePixelRatio(QTextDocument& document, qreal ratio);

// Starts decoding the document's pictures, at their shown size, on pool threads:
// a picture painted later takes its image from there (waiting for it if a
// thread is at it) instead of decoding it on the UI thread. Call it once the
// pixel ratio is set; pictures decoded or started already are left alone, and
// those of replaced content are dropped.
void decodeAhead(QTextDocument& document);
// Whether the picture of this image format has been decoded for showing; asking
// decodes nothing.
[[nodiscard]] bool isDecoded(const QTextDocument& document, const QTextImageFormat& format);

// The attachment behind an image format of the document, if it is one of ours.
[[nodiscard]] std::optional<Attachment> find(const QTextDocument& document,
                                             const QTextImageFormat& format);

// Every attachment of the document, in text order.
[[nodiscard]] std::vector<Attachment> all(const QTextDocument& document);

} // namespace attachments
