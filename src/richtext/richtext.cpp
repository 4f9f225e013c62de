/*
 * Converts a QTextDocument to and from flat RTFD, packages and RTF files, imports Markdown and
 * plain text, and derives the document's plain text. Storing and loading mirror each other:
 * rtf::write() yields the text plus attachments, which become entries beside TXT.rtf, and
 * rtf::read() asks for them by name through a callback. plainText() and documentPosition() both
 * measure blocks with listMarker(), so they have to change together. combineFormatting() chains
 * these parts on two temporary documents: load, compare, copy formats, check the words, store.
 */
#include "richtext.h"

#include "atomicfile.h"

#include "attachments.h"
#include "flatrtfd.h"
#include "markdown.h"
#include "plaintextfile.h"
#include "rtf.h"
#include "rtfdpackage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

namespace richtext {

namespace {

QString textFileName()
{
    return QString::fromLatin1(rtfdpackage::textFileName);
}

bool startsAsRtf(const QByteArray& bytes)
{
    return bytes.startsWith("{\\rtf");
}

bool isMarkdownFile(const QFileInfo& info)
{
    const QString suffix = info.suffix().toLower();
    return suffix == u"md" || suffix == u"markdown";
}

// The callback lets rtf::read() fetch attachments from the folder as the text names them; an
// unreadable TXT.rtf fails before the document is touched.
bool readPackage(const QString& packagePath, QTextDocument& document)
{
    const std::optional<QByteArray> text = rtfdpackage::readText(packagePath);
    if (!text)
        return false;
    return rtf::read(*text, document, [&packagePath](const QString& fileName) {
        return rtfdpackage::readAttachment(packagePath, fileName);
    });
}

// The time the package's listing gives its files: one for the whole run, so
// that the same note written twice gives the same bytes. A store merge takes
// bytes that differ for an edit: with the clock's second, a note written again
// a second later came back after another computer had deleted it.
quint32 listingTime()
{
    // Set at the first call and kept from then on; the clamp holds a clock before 1970 or past
    // 2106 within 32 bits.
    static const quint32 time = [] {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return quint32(std::clamp<qint64>(now, 0, std::numeric_limits<quint32>::max()));
    }();
    return time;
}

} // namespace

// Fails as a whole when an attachment's name is refused or repeated, so the caller gets no result
// instead of a note with a picture missing.
std::optional<QByteArray> toFlatRtfd(const QTextDocument& document)
{
    rtf::Written written = rtf::write(document, rtf::Pictures::AsAttachments);
    std::vector<flatrtfd::Entry> entries;
    entries.reserve(written.attachments.size() + 1);
    entries.push_back({textFileName(), flatrtfd::file(std::move(written.rtf))});
    // Seeded with the text's own name, so an attachment called TXT.rtf counts as a duplicate.
    QSet<QString> names{textFileName()};
    for (Attachment& attachment : written.attachments) {
        if (!attachments::isSafeFileName(attachment.fileName) ||
            names.contains(attachment.fileName))
            return std::nullopt;
        names.insert(attachment.fileName);
        entries.push_back({attachment.fileName, flatrtfd::file(std::move(attachment.bytes))});
    }
    return flatrtfd::serialize(flatrtfd::directory(std::move(entries)), listingTime());
}

bool loadFlatRtfd(const QByteArray& flat, QTextDocument& document)
{
    // The pictures share the flat bytes, which the note keeps anyway.
    const std::optional<flatrtfd::Node> root = flatrtfd::parseSharing(flat);
    if (!root)
        return false;
    const flatrtfd::Node* text = flatrtfd::find(*root, textFileName());
    // A directory entry under the text's name is as unusable as none. Returning here leaves the
    // document alone, since rtf::read() is what replaces its content.
    if (!text || text->kind != flatrtfd::Kind::File)
        return false;
    return rtf::read(text->contents, document,
                     [&root](const QString& fileName) -> std::optional<QByteArray> {
                         // The name comes from the RTF text, so it is checked before the search; a
                         // directory of that name is answered as absent too.
                         if (!attachments::isSafeFileName(fileName))
                             return std::nullopt;
                         const flatrtfd::Node* node = flatrtfd::find(*root, fileName);
                         if (!node || node->kind != flatrtfd::Kind::File)
                             return std::nullopt;
                         return node->contents;
                     });
}

QString listMarker(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    if (list == nullptr)
        return {};
    QString marker;
    // A checkbox state takes precedence over the list's style: a checked item in a numbered list
    // shows the box, not its number.
    switch (block.blockFormat().marker()) {
    case QTextBlockFormat::MarkerType::Checked:
        marker = QStringLiteral(u"\u2611");
        break;
    case QTextBlockFormat::MarkerType::Unchecked:
        marker = QStringLiteral(u"\u2610");
        break;
    case QTextBlockFormat::MarkerType::NoMarker:
        switch (list->format().style()) {
        case QTextListFormat::ListCircle:
            marker = QStringLiteral(u"\u25e6");
            break;
        case QTextListFormat::ListSquare:
            marker = QStringLiteral(u"\u25aa");
            break;
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListStyleUndefined:
            marker = QStringLiteral(u"\u2022");
            break;
        default:
            // "1.", "a.", "iv." with the list's own prefix and suffix.
            marker = list->itemText(block);
            break;
        }
        break;
    }
    return u'\t' + marker + u'\t';
}

QString plainText(const QTextDocument& document)
{
    // QTextDocument::toPlainText() turns U+00A0 into a space and U+2028 into a line
    // feed; the blocks' own text keeps every character as typed.
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += listMarker(block);
        text += block.text();
    }
    return text;
}

// Walks the blocks, adding up the length each line has in plainText(). With a first item “\t•\tab”
// the marker is 3 long: offset 4 gives 4 - 0 - 3 = 1, between a and b, while offset 1 gives -2 and
// is clamped to the item's start.
int documentPosition(const QTextDocument& document, int textOffset)
{
    int offset = 0; // where the block's line starts in the plain text
    QTextBlock block = document.begin();
    for (; block.isValid(); block = block.next()) {
        const int marker = int(listMarker(block).size());
        const int line = marker + block.length(); // with its line feed
        // The last block takes whatever offset is left, so one past the end lands at that block's
        // end; length() - 1 leaves out the block separator.
        if (textOffset < offset + line || !block.next().isValid())
            return block.position() +
                   std::clamp(textOffset - offset - marker, 0, block.length() - 1);
        offset += line;
    }
    return 0;
}

bool writeRtfdPackage(const QTextDocument& document, const QString& path, QString* error)
{
    const rtf::Written written = rtf::write(document, rtf::Pictures::AsAttachments);
    return rtfdpackage::write(path, written.rtf, written.attachments, error);
}

// Embedded pictures live inside the RTF itself, so there are no attachments to store and a single
// atomic file write is enough.
bool writeRtfFile(const QTextDocument& document, const QString& path, QString* error)
{
    const rtf::Written written = rtf::write(document, rtf::Pictures::Embedded);
    const std::optional<QString> failure = atomicfile::write(path, written.rtf);
    if (!failure)
        return true;
    if (error) {
        *error = QCoreApplication::translate("richtext", "The document “%1” could not be saved: %2")
                     .arg(QFileInfo(path).fileName(), *failure);
    }
    return false;
}

bool readDocumentFile(const QString& path, QTextDocument& document)
{
    const QFileInfo info(path);
    // A folder is either a package or refused; the file branches below never get one.
    if (info.isDir())
        return rtfdpackage::isPackage(path) && readPackage(path, document);
    // Choosing TXT.rtf inside a package means the whole package, because its attachments are found
    // through the folder.
    if (info.fileName().compare(textFileName(), Qt::CaseInsensitive) == 0 &&
        rtfdpackage::isPackage(info.absolutePath()))
        return readPackage(info.absolutePath(), document);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Content is tested before the suffix: a “.md” file that starts with {\rtf is read as RTF.
    if (startsAsRtf(bytes))
        return rtf::read(bytes, document);
    if (isMarkdownFile(info)) {
        markdown::read(plaintextfile::decode(bytes).text, info.absolutePath(), document);
        return true;
    }
    document.setPlainText(plaintextfile::decode(bytes).text);
    return true;
}

std::optional<QByteArray> combineFormatting(const QByteArray& formatted, const QByteArray& worded)
{
    QTextDocument from;
    QTextDocument into;
    if (!loadFlatRtfd(formatted, from) || !loadFlatRtfd(worded, into))
        return std::nullopt;
    // Tables add positions the plain text does not have.
    if (!from.rootFrame()->childFrames().isEmpty() || !into.rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    const QString a = plainText(from);
    const QString b = plainText(into);
    // In Qt an embedded object's character format names the picture, so copying formats over one
    // would carry the reference along with the looks.
    constexpr QChar attachment(0xfffc);
    if (a.contains(attachment) || b.contains(attachment))
        return std::nullopt;
    // The unchanged head and tail of the text carry the formatting across.
    qsizetype head = 0;
    while (head < a.size() && head < b.size() && a.at(head) == b.at(head))
        ++head;
    // The bounds keep the tail from overlapping the head. For “one two” and “one big two” the head
    // is 4 (“one ”) and the tail 3 (“two”).
    qsizetype tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a.at(a.size() - 1 - tail) == b.at(b.size() - 1 - tail))
        ++tail;
    const auto copyRange = [&](qsizetype start, qsizetype end, qsizetype shift) {
        for (qsizetype at = start; at < end;) {
            QTextCursor source(&from);
            source.setPosition(int(at));
            // charFormat() describes the character before the cursor, so the cursor first steps
            // past the one being asked about.
            source.movePosition(QTextCursor::NextCharacter);
            const QTextCharFormat format = source.charFormat();
            qsizetype runEnd = at + 1;
            // Neighbours with equal formats are gathered into one run, so the target is changed
            // once per run, not once per character.
            while (runEnd < end) {
                QTextCursor next(&from);
                next.setPosition(int(runEnd));
                next.movePosition(QTextCursor::NextCharacter);
                if (next.charFormat() != format)
                    break;
                ++runEnd;
            }
            QTextCursor target(&into);
            target.setPosition(int(at + shift));
            target.setPosition(int(runEnd + shift), QTextCursor::KeepAnchor);
            // This replaces the format whole instead of merging it: formatting that `worded` had
            // on the run gives way to that of `formatted`.
            target.setCharFormat(format);
            at = runEnd;
        }
    };
    copyRange(0, head, 0);
    // In the example above the tail, 4 to 7 in a, is shifted by 11 - 7 = 4 and becomes 8 to 11 in
    // b.
    copyRange(a.size() - tail, a.size(), b.size() - a.size());
    // Guards the words: if the copying changed the plain text in any way, the result is given up.
    if (plainText(into) != b)
        return std::nullopt;
    return toFlatRtfd(into);
}

} // namespace richtext
