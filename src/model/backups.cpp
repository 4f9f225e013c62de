#include "backups.h"

#include "safefile.h"
#include "storemerge.h"
#include "storepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace backups {

namespace {

constexpr int summaryLines = 3;
constexpr qsizetype summaryLineLength = 60;

QByteArray readFile(const QString& path)
{
    return safefile::readRegularFile(path, maxTotalBytes).bytes.value_or(QByteArray());
}

} // namespace

QString defaultFolder()
{
    return QDir::cleanPath(storepaths::localRoot() + u'/' +
                           QLatin1StringView(storepaths::folderName) + QStringLiteral("/backups"));
}

QString fileName(QDate day)
{
    return QStringLiteral("notes-") + day.toString(Qt::ISODate) + QStringLiteral(".json");
}

std::optional<QDate> dayOf(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^notes-(\d{4}-\d{2}-\d{2})\.json$)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::vector<Entry> list(const QString& folder)
{
    std::vector<Entry> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& info : infos) {
        if (const std::optional<QDate> day = dayOf(info.fileName()))
            entries.push_back(Entry{info.absoluteFilePath(), *day, info.size()});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.day > b.day; });
    return entries;
}

std::vector<Entry> toDrop(std::vector<Entry> entries, QDate today)
{
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.day > b.day; });
    std::vector<Entry> kept;
    std::vector<Entry> dropped;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool recent = entries[i].day.daysTo(today) < keepDays;
        if (recent || i < std::size_t(keepFiles))
            kept.push_back(entries[i]);
        else
            dropped.push_back(entries[i]);
    }
    qint64 total = 0;
    for (const Entry& entry : kept)
        total += entry.size;
    while (kept.size() > 1 && total > maxTotalBytes) {
        total -= kept.back().size;
        dropped.push_back(kept.back());
        kept.pop_back();
    }
    std::sort(dropped.begin(), dropped.end(),
              [](const Entry& a, const Entry& b) { return a.day < b.day; });
    return dropped;
}

std::optional<QString> write(const QString& folder, const QByteArray& bytes, QDate today)
{
    if (!safefile::makePrivateFolder(folder))
        return QStringLiteral("Cannot create the folder %1.").arg(folder);
    const std::vector<Entry> existing = list(folder);
    if (!existing.empty() && existing.front().size == bytes.size() &&
        readFile(existing.front().path) == bytes)
        return std::nullopt;
    // Whole or not at all, 0600.
    if (auto error = safefile::replace(folder + u'/' + fileName(today), bytes))
        return error;
    for (const Entry& entry : toDrop(list(folder), today))
        QFile::remove(entry.path);
    return std::nullopt;
}

Summary summarize(const std::vector<NoteData>& notes)
{
    Summary summary;
    summary.noteCount = int(notes.size());
    for (const NoteData& note : notes) {
        if (summary.firstLines.size() == summaryLines)
            break;
        const QString line = note.text.section(u'\n', 0, 0).trimmed();
        summary.firstLines << (line.size() > summaryLineLength
                                   ? line.left(summaryLineLength - 1) + QChar(u'\u2026')
                                   : line);
    }
    return summary;
}

std::vector<NoteData> toRestore(const std::vector<NoteData>& current,
                                const std::vector<NoteData>& backup)
{
    QHash<QUuid, const NoteData*> byId;
    QSet<QString> texts;
    for (const NoteData& note : current) {
        byId.insert(note.id, &note);
        texts.insert(note.text);
    }
    std::vector<NoteData> restored;
    for (const NoteData& note : backup) {
        const NoteData* now = byId.value(note.id, nullptr);
        if (!now)
            restored.push_back(note);
        // An older text that an extra note holds already (restored before) is
        // not added twice.
        else if (now->text != note.text && !texts.contains(note.text))
            restored.push_back(storemerge::duplicateBeside(note));
    }
    return restored;
}

} // namespace backups
