#include "notetextedit.h"

#include "attachments.h"
#include "richtext.h"
#include "rtf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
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

const QStringList& rtfMimeTypes()
{
    static const QStringList types{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    return types;
}

// Positions and formats of the attachments in a document, in text order.
std::vector<std::pair<int, QTextImageFormat>> attachmentPositions(const QTextDocument& document)
{
    std::vector<std::pair<int, QTextImageFormat>> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!attachments::find(document, format))
                continue;
            // Equal neighbouring objects share one fragment, one character each.
            for (int i = 0; i < fragment.length(); ++i)
                found.emplace_back(fragment.position() + i, format);
        }
    }
    return found;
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

QMimeData* NoteTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QTextEdit::createMimeDataFromSelection();

    // Qt's own data lists a fixed set of formats and hides any added to it, so
    // the data is made here in full. Its HTML names a picture only by its URL in
    // this document: notes read the flat RTFD, other programs the RTF.
    const QTextDocumentFragment fragment(cursor);
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());

    // A fragment copies the formats whole, the attachment property included.
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(fragment);
    if (const std::optional<QByteArray> flat = richtext::toFlatRtfd(copy))
        data->setData(QString::fromLatin1(rtfdMimeType), *flat);
    data->setData(rtfMimeTypes().constFirst(), rtf::write(copy, rtf::Pictures::Embedded).rtf);
    return data;
}

bool NoteTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (source->hasFormat(QString::fromLatin1(rtfdMimeType)))
        return true;
    for (const QString& type : rtfMimeTypes()) {
        if (source->hasFormat(type))
            return true;
    }
    return source->hasImage() || !pictureFiles(source).isEmpty() ||
           QTextEdit::canInsertFromMimeData(source);
}

void NoteTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Richest first: our own flat RTFD, then RTF from other programs. Data that
    // cannot be read falls through to the next form.
    const QString rtfd = QString::fromLatin1(rtfdMimeType);
    if (source->hasFormat(rtfd)) {
        QTextDocument incoming;
        if (richtext::loadFlatRtfd(source->data(rtfd), incoming)) {
            insertDocument(incoming);
            return;
        }
    }
    for (const QString& type : rtfMimeTypes()) {
        if (!source->hasFormat(type))
            continue;
        QTextDocument incoming;
        if (rtf::read(source->data(type), incoming)) {
            insertDocument(incoming);
            return;
        }
    }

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

void NoteTextEdit::insertDocument(const QTextDocument& incoming)
{
    const std::vector<std::pair<int, QTextImageFormat>> pictures = attachmentPositions(incoming);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&incoming));
    // Each picture again through attachments::insert: this document then knows
    // how to show it, under an address of its own.
    for (const auto& [position, format] : pictures) {
        const std::optional<Attachment> attachment = attachments::find(incoming, format);
        QTextCursor picture(document());
        picture.setPosition(start + position);
        picture.setPosition(start + position + 1, QTextCursor::KeepAnchor);
        if (attachment && picture.selectedText() == QString(QChar::ObjectReplacementCharacter))
            attachments::insert(picture, *attachment, QSizeF(format.width(), format.height()));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
