// Linux Mint's Sticky Notes keeps every note in one JSON file: groups by name,
// each a list of notes with frame, colour name, title and text. The text marks
// formatting inline: "#tag:<name>:" toggles a style, "#check:0" / "#check:1"
// and "#bullet:" start list items, "##" is a '#'.
#include "docbuilder.h"
#include "palettematch.h"
#include "readers.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace otherstores::detail {

namespace {

// A name not in the table gets the same code as yellow.
QColor stickyColour(const QString& name)
{
    static const QHash<QString, QString> codes{
        {u"red"_s, u"#ff5561"_s},    {u"green"_s, u"#67ff67"_s},   {u"blue"_s, u"#3d9bff"_s},
        {u"yellow"_s, u"#f6f907"_s}, {u"purple"_s, u"#a553ff"_s},  {u"teal"_s, u"#41ffed"_s},
        {u"orange"_s, u"#ffa939"_s}, {u"magenta"_s, u"#ff7ff7"_s},
    };
    return QColor::fromString(codes.value(name, u"#f6f907"_s));
}

// "header" means bold and 1.5 times the size, 21 points from the builder's 14. "link" is left out
// because its style needs the address, which appendStickyMarkup adds once the link closes.
importdoc::Style styleOf(const QSet<QString>& tags)
{
    importdoc::Style style;
    style.bold = tags.contains(u"bold"_s) || tags.contains(u"header"_s);
    style.italic = tags.contains(u"italic"_s);
    style.underline = tags.contains(u"underline"_s);
    style.strike = tags.contains(u"strikethrough"_s);
    style.highlight = tags.contains(u"highlight"_s);
    style.monospace = tags.contains(u"monospace"_s);
    if (tags.contains(u"header"_s))
        style.scale = 1.5;
    return style;
}

} // namespace

// Builds the note's text from Sticky's markup into builder.
void appendStickyMarkup(importdoc::Builder& builder, const QString& markup)
{
    // The styles on at this point. run gathers text that shares them, so it has to be flushed
    // before the set changes.
    QSet<QString> tags;
    QString run;
    int linkStart = -1;
    const auto flush = [&] {
        if (!run.isEmpty())
            builder.append(run, styleOf(tags));
        run.clear();
    };
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        if (c != u'#') {
            run += c;
            continue;
        }
        const QStringView rest = QStringView(markup).mid(i);
        // Tested before the other marks, so "##tag:bold:" comes out as the plain text
        // "#tag:bold:".
        if (rest.startsWith(u"##")) {
            run += u'#';
            ++i;
        } else if (rest.startsWith(u"#check:") && rest.size() >= 8) {
            // The flush must come first: in "a\n#check:1 milk" it appends "a" and the line feed,
            // and so opens the paragraph that becomes the item.
            flush();
            builder.setListItem({importdoc::ListKind::Checklist, 1, rest.at(7) == u'1'});
            // Lands on the state digit, index 7 of the mark, and the loop steps past it. One space
            // after it is a separator and is dropped. Any state but "1" means unchecked.
            i += 7;
            if (i + 1 < markup.size() && markup.at(i + 1) == u' ')
                ++i;
        } else if (rest.startsWith(u"#bullet:")) {
            flush();
            builder.setListItem({importdoc::ListKind::Bulleted, 1, false});
            // "#bullet:" is eight characters long, so this lands on its colon.
            i += 7;
            if (i + 1 < markup.size() && markup.at(i + 1) == u' ')
                ++i;
        } else if (rest.startsWith(u"#tag:")) {
            // The name runs from after "#tag:" to the next colon: "#tag:bold:" at 0 has end 9 and
            // a name of 9 - 0 - 5 = 4 characters.
            const qsizetype end = markup.indexOf(u':', i + 5);
            // Without a closing colon this is no mark; the "#" stays and the rest follows as
            // ordinary text.
            if (end < 0) {
                run += c;
                continue;
            }
            flush();
            const QString name = markup.mid(i + 5, end - i - 5);
            if (tags.contains(name)) {
                tags.remove(name);
                if (name == u"link" && linkStart >= 0) {
                    // The link's text is its address.
                    QTextCursor cursor(&builder.document());
                    // The flush above has put the link's last characters in the document, so the
                    // selection covers all of it. applyStyle merges, so bold or italic inside the
                    // link survives.
                    cursor.setPosition(linkStart);
                    cursor.setPosition(builder.length(), QTextCursor::KeepAnchor);
                    importdoc::Style link;
                    link.link = cursor.selectedText().trimmed();
                    builder.applyStyle(linkStart, builder.length(), link);
                    linkStart = -1;
                }
            } else {
                tags.insert(name);
                if (name == u"link")
                    linkStart = builder.length();
            }
            // On the closing colon, which the loop then steps past.
            i = end;
        } else {
            run += c;
        }
    }
    // Text after the last mark is still waiting in run.
    flush();
}

// Reads the plain and the Flatpak configuration file, whichever exist, and returns nothing when
// neither does. A file that fails is listed as unreadable and the next one is still read.
std::optional<ReadStore> readMintSticky(const Roots& roots)
{
    QStringList files;
    const QStringList candidates{roots.configHome + u"/sticky/notes.json",
                                 flatpakFolder(roots, u"org.x.sticky"_s, u"config"_s) +
                                     u"/sticky/notes.json"};
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    if (files.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = files;
    for (const QString& path : files) {
        QString why;
        const std::optional<QByteArray> bytes = readFile(path, &why);
        QJsonParseError error{};
        const QJsonDocument json =
            bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
        if (!json.isObject()) {
            store.unreadable.push_back({path, bytes ? error.errorString() : why});
            continue;
        }
        const QJsonObject groups = json.object();
        for (auto group = groups.begin(); group != groups.end(); ++group) {
            const QJsonArray notes = group.value().toArray();
            // Counted within a group; the group's name is part of the hash, so equal notes in two
            // groups get different ids anyway.
            QHash<QByteArray, int> occurrences;
            for (qsizetype i = 0; i < notes.size(); ++i) {
                const QJsonObject info = notes.at(i).toObject();
                const QString text = info.value(u"text").toString();
                const QString title = info.value(u"title").toString();
                // Sticky gives notes no id: what they hold names them.
                const QByteArray hash =
                    QCryptographicHash::hash((group.key() + u'\n' + title + u'\n' + text).toUtf8(),
                                             QCryptographicHash::Sha1)
                        .toHex()
                        .left(16);
                // Zero for the first of several equal notes, which keeps the bare hash; the next
                // ones get "-1", "-2".
                const int seen = occurrences[hash]++;
                const QString id = QString::fromLatin1(hash) +
                                   (seen > 0 ? u'-' + QString::number(seen) : QString());
                // An entry that is no object became an empty one above, so its type is checked on
                // the array itself. The report names it by group and index.
                if (!notes.at(i).isObject() || !info.value(u"text").isString()) {
                    store.unreadable.push_back(
                        {group.key() + u'/' + QString::number(i), u"not a note"_s});
                    continue;
                }
                importdoc::Builder builder;
                if (!title.isEmpty()) {
                    builder.append(title, importdoc::titleStyle());
                    builder.append(u"\n"_s);
                }
                // Link positions are taken from the builder's length, so the title already in it
                // does not shift them.
                appendStickyMarkup(builder, text);
                ReadNote note;
                note.sourceId = id;
                note.note = importdoc::toNote(builder, palettematch::nearestIndex(stickyColour(
                                                           info.value(u"color").toString())));
                // Zero is a valid x or y, so those are tested for presence; a missing width or
                // height reads as 0 and leaves the frame unset.
                const double w = info.value(u"width").toDouble();
                const double h = info.value(u"height").toDouble();
                if (info.contains(u"x") && info.contains(u"y") && w > 0 && h > 0)
                    note.qtFrame =
                        QRectF(info.value(u"x").toDouble(), info.value(u"y").toDouble(), w, h);
                store.notes.push_back(std::move(note));
            }
        }
    }
    return store;
}

} // namespace otherstores::detail
