// Xpad keeps each pad as two files in its configuration folder: "info-XXXXXX"
// (lines of "key value": frame, colours, hidden, the content file's name) and
// the plain text in "content-XXXXXX". Pads that follow the default colour take
// it from "default-style".
#include "docbuilder.h"
#include "palettematch.h"
#include "readers.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace otherstores::detail {

namespace {

// The key ends at the first space and the trimmed rest of the line is the value, so "back rgb(1,
// 2, 3)" keeps its inner spaces. When a key is repeated, the last line wins.
QHash<QString, QString> keyValues(const QByteArray& bytes)
{
    QHash<QString, QString> values;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        const qsizetype space = line.indexOf(u' ');
        // Lines without a space (-1) or starting with one (0) are skipped, so no key is empty.
        // Looking up an absent key later gives an empty string.
        if (space > 0)
            values.insert(line.left(space), line.mid(space + 1).trimmed());
    }
    return values;
}

// "rgb(255,238,153)", "rgba(…)" or "#rrggbb".
QColor parseColour(const QString& text)
{
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,[^)]*)?\)$)"));
    const QRegularExpressionMatch match = rgb.match(text);
    // The pattern lets through numbers above 255; QColor is then invalid, as with "rgb(300,0,0)".
    // The alpha part is matched but dropped.
    if (match.hasMatch())
        return QColor(match.captured(1).toInt(), match.captured(2).toInt(),
                      match.captured(3).toInt());
    // Also takes colour names such as "red"; text it cannot read, empty text included, gives an
    // invalid colour.
    return QColor::fromString(text);
}

} // namespace

// Absent only when neither folder exists; a folder without pads still gives a store. A pad that
// fails goes to the unreadable list with its reason and the loop moves on to the next.
std::optional<ReadStore> readXpad(const Roots& roots)
{
    const QStringList folders =
        existingFolders({roots.configHome + u"/xpad", roots.home + u"/.xpad"});
    if (folders.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = folders;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Set anew for each folder, so one folder's default style does not colour the pads of the
        // other. It stays when the style file or its colour cannot be read.
        QColor defaultBack(255, 238, 153);
        if (const auto style = readFile(dir.filePath(QStringLiteral("default-style")))) {
            const QColor back = parseColour(keyValues(*style).value(QStringLiteral("back")));
            if (back.isValid())
                defaultBack = back;
        }
        const QStringList infos =
            dir.entryList({QStringLiteral("info-*")}, QDir::Files, QDir::Name);
        for (const QString& info : infos) {
            // Drops the five characters of "info-": "info-AB12CD" gives "AB12CD".
            const QString id = info.mid(5);
            QString why;
            const std::optional<QByteArray> infoBytes = readFile(dir.filePath(info), &why);
            if (!infoBytes) {
                store.unreadable.push_back({id, why});
                continue;
            }
            const QHash<QString, QString> values = keyValues(*infoBytes);
            const QString contentName = values.value(QStringLiteral("content"));
            // Only a file of this folder: the name comes from a file we do not own.
            if (contentName.isEmpty() || contentName.contains(u'/')) {
                store.unreadable.push_back({id, QStringLiteral("names no content file")});
                continue;
            }
            const std::optional<QByteArray> text = readFile(dir.filePath(contentName), &why);
            if (!text) {
                store.unreadable.push_back({id, why});
                continue;
            }
            importdoc::Builder builder;
            QString body = QString::fromUtf8(*text);
            // Only one line end goes: "a\n\n" becomes "a\n", so blank lines at the end of a pad
            // survive but for the last.
            if (body.endsWith(u'\n'))
                body.chop(1);
            builder.append(body);
            // A missing key counts as following the default, since an empty value is not "0".
            const bool followsDefault = values.value(QStringLiteral("follow_color")) != u"0";
            QColor back =
                followsDefault ? defaultBack : parseColour(values.value(QStringLiteral("back")));
            ReadNote note;
            note.sourceId = id;
            note.note = importdoc::toNote(builder, palettematch::nearestIndex(back));
            bool okX = false, okY = false, okW = false, okH = false;
            const double x = values.value(QStringLiteral("x")).toDouble(&okX);
            const double y = values.value(QStringLiteral("y")).toDouble(&okY);
            const double w = values.value(QStringLiteral("width")).toDouble(&okW);
            const double h = values.value(QStringLiteral("height")).toDouble(&okH);
            if (okX && okY && okW && okH && w > 0 && h > 0)
                note.qtFrame = QRectF(x, y, w, h);
            note.hidden = values.value(QStringLiteral("hidden")) == u"1";
            store.notes.push_back(std::move(note));
        }
    }
    return store;
}

} // namespace otherstores::detail
