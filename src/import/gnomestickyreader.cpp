// GNOME's Sticky Notes (com.vixalien.sticky) keeps one JSON file per note in
// "notes/<uuid>.json" (older versions: every note in one "notes.json"): the
// plain text, formatting as named ranges over it, a colour style number, the
// size, and whether the note's window was open.
#include "docbuilder.h"
#include "palettematch.h"
#include "readers.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace otherstores::detail {

namespace {

// Its styles in order from 1: yellow, pink, green, purple, blue, gray,
// charcoal, window (the desktop's own).
qint64 styleColour(int style)
{
    switch (style) {
    case 1:
        return palettematch::yellow;
    case 2:
        return palettematch::pink;
    case 3:
        return palettematch::green;
    case 4:
        return palettematch::purple;
    case 5:
        return palettematch::blue;
    case 6:
    case 7:
    case 8:
        return palettematch::gray;
    // A style that is missing or not a number arrives as 0 and takes the same yellow as style 1.
    default:
        return palettematch::yellow;
    }
}

// Offsets count characters; QString counts UTF-16 units.
int utf16Position(const QString& text, qint64 characters)
{
    // A surrogate pair is one character but two units: in "a😀b" character offset 2 becomes
    // position 1 + 2 = 3. A negative offset gives 0 and one past the end stops at the text's size.
    int position = 0;
    for (qint64 n = 0; n < characters && position < text.size(); ++n)
        position += text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    return position;
}

// Appends the whole content unstyled, then merges each tag's style over its range, so overlapping
// tags add up. The reason goes to why just when no note is returned.
std::optional<ReadNote> parseNote(const QJsonObject& info, QString* why)
{
    const QString uuid = info.value(u"uuid").toString();
    // An empty content string still makes a note; a missing one, or one of another type, does not.
    if (uuid.isEmpty() || !info.value(u"content").isString()) {
        *why = u"not a note"_s;
        return std::nullopt;
    }
    const QString content = info.value(u"content").toString();
    importdoc::Builder builder;
    builder.append(content);
    for (const QJsonValue& value : info.value(u"tags").toArray()) {
        const QJsonObject tag = value.toObject();
        const QString name = tag.value(u"name").toString();
        // Offsets into content serve as document positions because nothing is appended before it
        // and a line feed takes one position in both.
        const int start = utf16Position(content, tag.value(u"start").toInteger());
        const int end = utf16Position(content, tag.value(u"end").toInteger());
        // Each tag sets one property. A link tag has no address of its own here, so the text it
        // covers is used; a tag of another name is skipped.
        importdoc::Style style;
        if (name == u"bold")
            style.bold = true;
        else if (name == u"italic")
            style.italic = true;
        else if (name == u"underline")
            style.underline = true;
        else if (name == u"strikethrough")
            style.strike = true;
        else if (name == u"link")
            style.link = content.mid(start, end - start).trimmed();
        else
            continue;
        builder.applyStyle(start, end, style);
    }
    ReadNote note;
    note.sourceId = uuid;
    note.note = importdoc::toNote(builder, styleColour(info.value(u"style").toInt()));
    // A missing width or height reads as 0, and unless both are positive the note's size stays
    // unset.
    const double w = info.value(u"width").toDouble();
    const double h = info.value(u"height").toDouble();
    if (w > 0 && h > 0)
        note.size = QSizeF(w, h);
    // A closed note is kept but not shown.
    note.hidden = info.contains(u"open") && !info.value(u"open").toBool();
    return note;
}

} // namespace

// Returns nothing when neither the plain nor the Flatpak data folder exists. A folder without
// notes still gives a store, with an empty list, and one bad note does not stop the others.
std::optional<ReadStore> readGnomeSticky(const Roots& roots)
{
    const QStringList folders = existingFolders(
        {roots.dataHome + u"/com.vixalien.sticky",
         flatpakFolder(roots, u"com.vixalien.sticky"_s, u"data"_s) + u"/com.vixalien.sticky"});
    if (folders.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = folders;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // The fallback id is for the unreadable list, where a note that failed to parse may have
        // no uuid to be named by.
        const auto add = [&](const QJsonObject& info, const QString& fallbackId) {
            QString why;
            if (std::optional<ReadNote> note = parseNote(info, &why))
                store.notes.push_back(std::move(*note));
            else
                store.unreadable.push_back({fallbackId, why});
        };
        // The older single file, left behind only when it could not be moved on.
        if (QFileInfo(dir.filePath(u"notes.json"_s)).isFile()) {
            QString why;
            const auto bytes = readFile(dir.filePath(u"notes.json"_s), &why);
            // A file that can't be read leaves json a null document, so it fails the object test
            // just as broken JSON does; bytes then tells which of the two messages to report.
            QJsonParseError error{};
            const QJsonDocument json =
                bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
            if (!json.isObject()) {
                store.unreadable.push_back({u"notes.json"_s, bytes ? error.errorString() : why});
            } else {
                // A missing "notes" array reads as an empty one, so the loop does nothing. Entries
                // that fail are named by index, the first being "notes.json#0".
                const QJsonArray notes = json.object().value(u"notes").toArray();
                for (qsizetype i = 0; i < notes.size(); ++i)
                    add(notes.at(i).toObject(), u"notes.json#"_s + QString::number(i));
            }
        }
        // With no such folder the listing is empty and the loop is skipped.
        const QDir notesDir(dir.filePath(u"notes"_s));
        for (const QString& file : notesDir.entryList({u"*.json"_s}, QDir::Files, QDir::Name)) {
            // Drops the five characters of ".json", so "ab.json" is reported as "ab" if it fails;
            // a note that parses uses the uuid inside it.
            const QString id = file.chopped(5);
            QString why;
            const auto bytes = readFile(notesDir.filePath(file), &why);
            QJsonParseError error{};
            const QJsonDocument json =
                bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
            if (!json.isObject()) {
                store.unreadable.push_back({id, bytes ? error.errorString() : why});
                continue;
            }
            add(json.object(), id);
        }
    }
    return store;
}

} // namespace otherstores::detail
