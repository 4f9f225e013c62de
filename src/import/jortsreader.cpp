// Jorts keeps all notes in "saved_state.json" in its data folder (it ships as
// a Flatpak): an array of notes with title, plain text, a colour theme (a name
// such as "BLUEBERRY" in older versions, an index into the same list in newer
// ones), monospace, zoom and size.
#include "docbuilder.h"
#include "palettematch.h"
#include "readers.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace otherstores::detail {

namespace {

// elementary OS's colours, in Jorts' order.
constexpr const char16_t* themeNames[] = {u"BLUEBERRY", u"MINT",       u"LIME",      u"BANANA",
                                          u"ORANGE",    u"STRAWBERRY", u"BUBBLEGUM", u"GRAPE",
                                          u"COCOA",     u"SLATE"};
// Matched to themeNames by position, MINT at index 1 being #28bca3, so a change to one list needs
// the same change in the other.
constexpr const char16_t* themeColours[] = {u"#3689e6", u"#28bca3", u"#68b723", u"#f9c440",
                                            u"#ffa154", u"#ed5353", u"#de3e80", u"#a56de2",
                                            u"#8a715e", u"#667885"};

// A numeric "color" wins over the theme name, which is compared in upper case. toInt(-1) also
// turns a fractional number into -1.
QColor themeColour(const QJsonObject& info)
{
    qsizetype index = -1;
    if (info.value(u"color").isDouble()) {
        index = info.value(u"color").toInt(-1);
    } else {
        const QString name = info.value(u"theme").toString().toUpper();
        for (qsizetype i = 0; i < qsizetype(std::size(themeNames)); ++i) {
            if (name == QStringView(themeNames[i]))
                index = i;
        }
    }
    // Unknown names and indexes out of range fall back to the first colour, so an index of 12
    // gives #3689e6.
    if (index < 0 || index >= qsizetype(std::size(themeColours)))
        index = 0;
    return QColor::fromString(QStringView(themeColours[index]));
}

} // namespace

// Returns nothing when no Flatpak folder holds a saved state. Files found under several app ids
// are all read into one store, and one that can't be parsed is listed as unreadable while the rest
// go on.
std::optional<ReadStore> readJorts(const Roots& roots)
{
    QStringList files;
    for (const QString& appId : {u"io.github.ellie_commons.jorts"_s, u"io.github.elly_code.jorts"_s,
                                 u"com.github.elly_code.jorts"_s}) {
        const QString path = flatpakFolder(roots, appId, u"data"_s) + u"/saved_state.json";
        if (QFileInfo(path).isFile())
            files.append(path);
    }
    if (files.isEmpty())
        return std::nullopt;
    ReadStore store;
    store.stores = files;
    for (const QString& path : files) {
        QString why;
        const auto bytes = readFile(path, &why);
        QJsonParseError error{};
        const QJsonDocument json =
            bytes ? QJsonDocument::fromJson(*bytes, &error) : QJsonDocument();
        if (!json.isArray()) {
            store.unreadable.push_back({path, bytes ? error.errorString() : why});
            continue;
        }
        const QJsonArray notes = json.array();
        // Counts equal notes within one file; the count starts afresh for the next.
        QHash<QByteArray, int> occurrences;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QJsonObject info = notes.at(i).toObject();
            if (!notes.at(i).isObject() || !info.value(u"content").isString()) {
                // Such an entry has no usable content to name it by, so its index in the array
                // stands in, "#0" for the first.
                store.unreadable.push_back({u"#"_s + QString::number(i), u"not a note"_s});
                continue;
            }
            const QString title = info.value(u"title").toString();
            const QString content = info.value(u"content").toString();
            // Jorts gives notes no id: what they hold names them.
            const QByteArray hash = QCryptographicHash::hash((title + u'\n' + content).toUtf8(),
                                                             QCryptographicHash::Sha1)
                                        .toHex()
                                        .left(16);
            // The count before the increment: the first of several equal notes gets the bare hash,
            // the second "-1", the third "-2". Without the suffix they would share one id.
            const int seen = occurrences[hash]++;
            importdoc::Builder builder;
            if (!title.isEmpty()) {
                builder.append(title, importdoc::titleStyle());
                // Appended apart from the title, in the default style, so the paragraph below does
                // not start bold and enlarged.
                builder.append(u"\n"_s);
            }
            // Monospace is a setting of the whole note, so one style covers all the content; the
            // title keeps its own.
            importdoc::Style body;
            body.monospace = info.value(u"monospace").toBool();
            builder.append(content, body);
            ReadNote note;
            note.sourceId =
                QString::fromLatin1(hash) + (seen > 0 ? u'-' + QString::number(seen) : QString());
            // The theme's exact colour is not kept, just the palette index nearest to it.
            note.note = importdoc::toNote(builder, palettematch::nearestIndex(themeColour(info)));
            // Missing sizes read as 0 and leave note.size unset.
            const double w = info.value(u"width").toDouble();
            const double h = info.value(u"height").toDouble();
            if (w > 0 && h > 0)
                note.size = QSizeF(w, h);
            store.notes.push_back(std::move(note));
        }
    }
    return store;
}

} // namespace otherstores::detail
