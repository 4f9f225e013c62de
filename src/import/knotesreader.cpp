// KNotes keeps its notes through Akonadi, whose local notes resource is a
// maildir under "notes/<resource id>": one MIME message per note, the title
// in Subject, the text as text/plain or (rich text) text/html. Colours and
// frames live in Akonadi's database, not in these files, so notes come with
// our defaults for those.
#include "docbuilder.h"
#include "readers.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextCursor>

namespace otherstores::detail {

namespace {

// A whole message or one piece of a multipart one, with the body still in its transfer encoding
// and charset.
struct Part
{
    QMultiHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Cuts at the first blank line: "Subject: a\n\nHi" has it at 10, so the body starts at 12 and is
// "Hi". Without a blank line everything is head and the body is empty.
Part splitMessage(const QByteArray& bytes)
{
    Part part;
    qsizetype end = bytes.indexOf("\n\n");
    const qsizetype crlf = bytes.indexOf("\r\n\r\n");
    qsizetype bodyStart = end < 0 ? bytes.size() : end + 2;
    // "\r\n\r\n" does not contain "\n\n", so the two line endings are searched for separately and
    // the earlier blank line wins; the other may belong to the body.
    if (crlf >= 0 && (end < 0 || crlf < end)) {
        end = crlf;
        bodyStart = crlf + 4;
    }
    const QByteArray head = bytes.left(end < 0 ? bytes.size() : end);
    part.body = bytes.mid(bodyStart);
    QByteArray name, value;
    // A header is stored when the next one begins, because folded lines may still extend its value
    // until then.
    const auto flush = [&] {
        if (!name.isEmpty())
            part.headers.insert(name.toLower(), value.trimmed());
        name.clear();
        value.clear();
    };
    for (QByteArray line : head.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t')) {
            value += ' ' + line.trimmed(); // a folded header line
            continue;
        }
        flush();
        const qsizetype colon = line.indexOf(':');
        // A line without a colon, or with one at its start, leaves name empty, and the next flush
        // then discards it.
        if (colon > 0) {
            name = line.left(colon);
            value = line.mid(colon + 1);
        }
    }
    // The last header has no line after it to trigger the store.
    flush();
    return part;
}

// Finds "key=value" after a semicolon, quoted or bare, in any case: "text/plain; charset=utf-8"
// gives "utf-8" for charset. The key goes into the pattern unescaped, so it must hold no regular
// expression characters.
QByteArray parameter(const QByteArray& header, const QByteArray& key)
{
    const QRegularExpression pattern(
        QStringLiteral(R"re(;\s*%1\s*=\s*("([^"]*)"|[^;\s]+))re").arg(QString::fromLatin1(key)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return {};
    // Group 2 is the inside of the quotes and null when there were none; group 1 then holds the
    // bare value.
    return (match.captured(2).isNull() ? match.captured(1) : match.captured(2)).toLatin1();
}

// Turns "=41" into "A" and drops a "=" at a line's end together with the break. In header words
// "_" stands for a space, in bodies it is an ordinary character, hence the flag.
QByteArray decodeQuotedPrintable(const QByteArray& in, bool underscoreIsSpace)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 1 < in.size() && (in.at(i + 1) == '\n' || in.at(i + 1) == '\r')) {
            // Skips the break itself, two bytes for "\r\n" and one otherwise; the loop's own step
            // moves past the "=".
            i += (in.at(i + 1) == '\r' && i + 2 < in.size() && in.at(i + 2) == '\n') ? 2 : 1;
        } else if (c == '=' && i + 2 < in.size()) {
            // A "=" not followed by a hexadecimal number stays as text, so "=ZZ" comes out
            // unchanged.
            bool ok = false;
            const int value = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 2;
            } else {
                out.append(c);
            }
        } else if (c == '_' && underscoreIsSpace) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}

// A missing charset is taken as UTF-8, and so is one the decoder doesn't know, so a strange name
// still yields text.
QString decodeCharset(const QByteArray& bytes, const QByteArray& charset)
{
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

// RFC 2047 words ("=?UTF-8?B?…?=") in a header.
QString decodeHeader(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?]+)\?([BbQq])\?([^?]*)\?=)"));
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Two words with just a space between them are joined, "a" and "b" giving "ab", while " x
        // " between them is kept whole. Text before the first word is kept as it is.
        const QString between = text.mid(last, match.capturedStart() - last);
        // Space between two encoded words is not part of the text.
        if (last == 0 || !between.trimmed().isEmpty())
            out += between;
        const QByteArray data = match.captured(3).toLatin1();
        const QByteArray raw = match.captured(2).compare(u"B", Qt::CaseInsensitive) == 0
                                   ? QByteArray::fromBase64(data)
                                   : decodeQuotedPrintable(data, true);
        out += decodeCharset(raw, match.captured(1).toLatin1());
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return QString::fromUtf8(out.toUtf8()).trimmed();
}

// The transfer encoding is undone first because the charset describes the bytes beneath it.
// Encodings other than these two, such as 8bit, pass through unchanged.
QString bodyText(const Part& part)
{
    const QByteArray encoding = part.headers.value("content-transfer-encoding").trimmed().toLower();
    QByteArray raw = part.body;
    if (encoding == "base64")
        raw = QByteArray::fromBase64(raw);
    else if (encoding == "quoted-printable")
        raw = decodeQuotedPrintable(raw, false);
    return decodeCharset(raw, parameter(part.headers.value("content-type"), "charset"));
}

// The first text part of a message, itself when it is not multipart.
std::optional<Part> textPart(const Part& message)
{
    const QByteArray type = message.headers.value("content-type").toLower();
    if (!type.startsWith("multipart/"))
        return message;
    // Read from the header as written, not from the lower-case copy, since boundaries are
    // case-sensitive.
    const QByteArray boundary = parameter(message.headers.value("content-type"), "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    const QList<QByteArray> pieces = message.body.split('\n');
    QByteArray current;
    // False until the first delimiter, so a preamble is ignored.
    bool inside = false;
    for (QByteArray line : pieces) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(QByteArray(QByteArray("--") + boundary))) {
            if (inside) {
                Part part = splitMessage(current);
                // A part without a content type counts as text, the MIME default; an image or
                // other part is passed over and the search goes on.
                const QByteArray partType = part.headers.value("content-type").toLower();
                if (partType.isEmpty() || partType.startsWith("text/"))
                    return part;
            }
            // The closing delimiter ends in "--", after which lines are no longer collected.
            inside = !line.endsWith("--");
            current.clear();
            continue;
        }
        if (inside)
            current += line + '\n';
    }
    return std::nullopt;
}

// Builds the note from the subject as a title line and the first text part below it. sourceId is
// left for readKNotes, which knows the file's name.
std::optional<ReadNote> parseMessage(const QByteArray& bytes, QString* why)
{
    const Part message = splitMessage(bytes);
    if (message.headers.isEmpty()) {
        *why = QStringLiteral("not a mail message");
        return std::nullopt;
    }
    const std::optional<Part> part = textPart(message);
    if (!part) {
        *why = QStringLiteral("no text in the message");
        return std::nullopt;
    }
    const QString subject = decodeHeader(message.headers.value("subject"));
    const QString body = bodyText(*part);
    const bool html = part->headers.value("content-type").toLower().contains("text/html");

    importdoc::Builder builder;
    if (!subject.isEmpty()) {
        builder.append(subject, importdoc::titleStyle());
        builder.append(QStringLiteral("\n"));
    }
    if (html) {
        // HTML goes straight into the document, after the title, because append takes plain text
        // and would show the tags.
        QTextCursor cursor(&builder.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertHtml(body);
    } else {
        // append splits at "\n" alone, so a "\r" would stay in the text. Line feeds at the end are
        // cut to keep empty paragraphs off the note.
        QString text = body;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(u'\n'))
            text.chop(1);
        builder.append(text);
    }
    ReadNote note;
    note.note = importdoc::toNote(builder, 0);
    return note;
}

bool isMaildir(const QDir& dir)
{
    return dir.exists(QStringLiteral("cur")) || dir.exists(QStringLiteral("new"));
}

// The maildirs inside folder: the resource's folder is a container of note
// folders (each a maildir), and a folder's subfolders sit in ".<name>.directory".
void collectMaildirs(const QDir& folder, int depth, QStringList& found)
{
    // Bounds the recursion, also where a linked folder leads back to one above it. The first call
    // passes 1, so four levels are listed.
    if (depth > 4)
        return;
    // Hidden entries are needed because the ".<name>.directory" folders begin with a dot.
    for (const QString& sub :
         folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (sub == u"cur" || sub == u"new" || sub == u"tmp")
            continue;
        const QDir candidate(folder.filePath(sub));
        if (isMaildir(candidate))
            found.append(candidate.absolutePath());
        // Goes on below a maildir too, as note folders can lie inside one.
        collectMaildirs(candidate, depth + 1, found);
    }
}

QStringList maildirs(const QStringList& parents)
{
    QStringList found;
    for (const QString& parent : existingFolders(parents)) {
        const QDir dir(parent);
        for (const QString& resource :
             dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir candidate(dir.filePath(resource));
            // Akonadi's folders hold folders; Xfce's Notes shares notes/ with files only.
            if (isMaildir(candidate))
                found.append(candidate.absolutePath());
            collectMaildirs(candidate, 1, found);
        }
    }
    return found;
}

} // namespace

std::optional<ReadStore> readKNotes(const Roots& roots)
{
    const QStringList folders =
        maildirs({roots.dataHome + u"/notes",
                  flatpakFolder(roots, QStringLiteral("org.kde.knotes"), QStringLiteral("data")) +
                      u"/notes"});
    // A notes folder holding just files yields no maildir and so counts as no KNotes store.
    if (folders.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = folders;
    for (const QString& folder : folders) {
        for (const QString& sub : {QStringLiteral("cur"), QStringLiteral("new")}) {
            const QDir dir(folder + u'/' + sub);
            for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
                // The maildir flags after ':' change when a message is read.
                const QString id = file.section(u':', 0, 0);
                QString why;
                const std::optional<QByteArray> bytes = readFile(dir.filePath(file), &why);
                std::optional<ReadNote> note;
                if (bytes)
                    note = parseMessage(*bytes, &why);
                // why was set by readFile or by parseMessage, whichever failed.
                if (!note) {
                    store.unreadable.push_back({id, why});
                    continue;
                }
                // Split again because parseMessage hands back just the note, and the uid is in the
                // outer message's headers.
                const Part message = splitMessage(*bytes);
                const QByteArray uid = message.headers.value("x-akonotes-uid").trimmed();
                // Without a uid the file name up to the ":" is the id: "123.abc:2,S" gives
                // "123.abc" whatever its flags.
                note->sourceId = uid.isEmpty() ? id : QString::fromUtf8(uid);
                store.notes.push_back(std::move(*note));
            }
        }
    }
    return store;
}

} // namespace otherstores::detail
