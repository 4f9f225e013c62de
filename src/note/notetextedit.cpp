#include "notetextedit.h"

#include "attachments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace {

// Local files that hold a picture Qt can read.
QList<QString> pictureFiles(const QMimeData* source)
{
    QList<QString> files;
    if (!source->hasUrls())
        return files;
    for (const QUrl& url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        if (QImageReader(path).canRead())
            files.append(path);
        else
            return {}; // mixed drops go the ordinary way
    }
    return files;
}

QString uniqueName(const QTextDocument& document, const QString& wanted)
{
    QSet<QString> taken;
    for (const Attachment& a : attachments::all(document))
        taken.insert(a.fileName);
    if (!taken.contains(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int i = 2;; ++i) {
        const QString name = base + u' ' + QString::number(i) + suffix;
        if (!taken.contains(name))
            return name;
    }
}

} // namespace

NoteTextEdit::NoteTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    // Text inset of 8 horizontally and 6 vertically: 6 all round from the
    // document, 2 more at the sides from the viewport.
    document()->setDocumentMargin(6);
    setViewportMargins(2, 0, 2, 0);
}

bool NoteTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasImage() || !pictureFiles(source).isEmpty() ||
           QTextEdit::canInsertFromMimeData(source);
}

void NoteTextEdit::insertFromMimeData(const QMimeData* source)
{
    QTextCursor cursor = textCursor();
    const QList<QString> files = pictureFiles(source);
    if (!files.isEmpty()) {
        cursor.beginEditBlock();
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString name = uniqueName(*document(), QFileInfo(path).fileName());
            attachments::insert(cursor, Attachment{name, file.readAll()});
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if (source->hasImage() && !source->hasText()) {
        // Raw picture data (a screenshot): keep it as PNG.
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            const QString name = uniqueName(*document(), QStringLiteral("Pasted Graphic.png"));
            attachments::insert(cursor, Attachment{name, bytes});
            setTextCursor(cursor);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}
