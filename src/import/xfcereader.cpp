// Xfce's Notes keeps "notes/<window>/<tab>" as plain-text files in the data
// folder; each window's frame and visibility are in a key file
// ("[<window>]" PosX, PosY, Width, Height, Visible) and the one colour of all
// notes in the panel's xfconf channel.
#include "docbuilder.h"
#include "palettematch.h"
#include "readers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace otherstores::detail {

namespace {

// The property /plugins/notes/global/background-color of the xfce4-panel channel.
QColor backgroundColour(const Roots& roots)
{
    const QColor fallback = QColor::fromString(u"#F7EB96");
    const auto bytes =
        readFile(roots.configHome + u"/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml");
    if (!bytes)
        return fallback;
    QXmlStreamReader xml(*bytes);
    QStringList path;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.name() == u"property") {
            path.append(xml.attributes().value(u"name"_s).toString());
            if (path == QStringList{u"plugins"_s, u"notes"_s, u"global"_s, u"background-color"_s}) {
                const QColor colour = QColor::fromString(xml.attributes().value(u"value"_s));
                return colour.isValid() ? colour : fallback;
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"property") {
            if (!path.isEmpty())
                path.removeLast();
        }
    }
    return fallback;
}

// Xfce's windows hold only files; Akonadi's notes folder, which shares the
// name, holds folders of maildirs.
bool isAkonadiFolder(const QDir& dir)
{
    return dir.exists(QStringLiteral("cur")) || dir.exists(QStringLiteral("new")) ||
           !dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

std::optional<ReadStore> readXfceNotes(const Roots& roots)
{
    const QString notesFolder = roots.dataHome + u"/notes";
    const QDir notes(notesFolder);
    if (!notes.exists())
        return std::nullopt;
    QStringList windows;
    for (const QString& name : notes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!isAkonadiFolder(QDir(notes.filePath(name))))
            windows.append(name);
    }
    if (windows.isEmpty())
        return std::nullopt;

    ReadStore store;
    store.stores.append(notes.absolutePath());
    QString configFile = roots.configHome + u"/xfce4/notes/xfce4-notes.rc";
    if (!QFileInfo::exists(configFile))
        configFile = roots.configHome + u"/xfce4/xfce4-notes.rc";
    // A key file of our own reading: QSettings would write its lock file beside theirs.
    std::optional<QByteArray> configBytes = readFile(configFile);
    QHash<QString, QHash<QString, QString>> groups;
    if (configBytes) {
        QString group;
        for (const QString& raw : QString::fromUtf8(*configBytes).split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u'[') && line.endsWith(u']')) {
                group = line.mid(1, line.size() - 2);
            } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && !group.isEmpty()) {
                groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
            }
        }
    }
    const qint64 colour = palettematch::nearestIndex(backgroundColour(roots));

    for (const QString& window : windows) {
        const QHash<QString, QString> settings = groups.value(window);
        std::optional<QRectF> frame;
        bool okX = false, okY = false, okW = false, okH = false;
        const double x = settings.value(u"PosX"_s).toDouble(&okX);
        const double y = settings.value(u"PosY"_s).toDouble(&okY);
        const double w = settings.value(u"Width"_s).toDouble(&okW);
        const double h = settings.value(u"Height"_s).toDouble(&okH);
        if (okX && okY && okW && okH && w > 0 && h > 0)
            frame = QRectF(x, y, w, h);
        const bool hidden = settings.value(u"Visible"_s) == u"false";

        const QDir dir(notes.filePath(window));
        int tab = 0;
        for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
            const QString id = window + u'/' + file;
            QString why;
            const std::optional<QByteArray> bytes = readFile(dir.filePath(file), &why);
            if (!bytes) {
                store.unreadable.push_back({id, why});
                continue;
            }
            importdoc::Builder builder;
            QString text = QString::fromUtf8(*bytes);
            while (text.endsWith(u'\n'))
                text.chop(1);
            builder.append(text);
            ReadNote note;
            note.sourceId = id;
            note.note = importdoc::toNote(builder, colour);
            // The tabs of one window side by side would cover each other.
            if (frame)
                note.qtFrame = frame->translated(24.0 * tab, 24.0 * tab);
            note.hidden = hidden;
            store.notes.push_back(std::move(note));
            ++tab;
        }
    }
    return store;
}

} // namespace otherstores::detail
