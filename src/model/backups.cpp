/*
 * Stores, prunes and restores copies of the notes, with the file name as the only record of a
 * copy's age. write() compares the new bytes with what list() finds, takes a free name, has
 * safefile write the copy and then deletes what toDrop() picks. fileName() and entryOf() must stay
 * in step, because a name that entryOf() refuses is neither listed nor pruned. Nothing is
 * remembered between calls: the folder is read afresh. summarize() and toRestore() work on notes
 * already in memory and touch no file.
 */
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

// A failed read gives an empty array. In write() that differs from any non-empty bytes, so a copy
// that cannot be read does not count as holding them.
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

QString fileName(const QDateTime& at, int serial)
{
    QString name = QStringLiteral("notes-") + at.date().toString(Qt::ISODate) + u'-' +
                   at.time().toString(QStringLiteral("HHmmss"));
    // Serial 0 is left out of the name, and entryOf() reads a name without a number back as 0.
    if (serial > 0)
        name += u'-' + QString::number(serial);
    return name + QStringLiteral(".json");
}

std::optional<Entry> entryOf(const QString& fileName)
{
    // The number has no leading zero and at most six digits, so toInt() cannot overflow and no two
    // spellings mean the same serial.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^notes-(\d{4}-\d{2}-\d{2})(?:-(\d{6})(?:-([1-9]\d{0,5}))?)?\.json$)"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    Entry entry;
    entry.day = QDate::fromString(match.captured(1), Qt::ISODate);
    // The pattern checks only the shape: "notes-2026-02-30.json" matches it but is no date.
    if (!entry.day.isValid())
        return std::nullopt;
    if (match.hasCaptured(2)) {
        entry.time = QTime::fromString(match.captured(2), QStringLiteral("HHmmss"));
        if (!entry.time.isValid())
            return std::nullopt;
        entry.serial = match.hasCaptured(3) ? match.captured(3).toInt() : 0;
    }
    return entry;
}

std::optional<QDate> dayOf(const QString& fileName)
{
    const std::optional<Entry> entry = entryOf(fileName);
    return entry ? std::optional<QDate>(entry->day) : std::nullopt;
}

namespace {

// A strict order, as std::sort needs: two equal entries are not newer than each other.
bool newer(const Entry& a, const Entry& b)
{
    if (a.day != b.day)
        return a.day > b.day;
    // The day's first copy has no time and comes before its later ones.
    const int aSecond = a.time.isValid() ? a.time.msecsSinceStartOfDay() : -1;
    // -1 lies below midnight's 0, so a copy named "-000000" still counts as later than the day's
    // plain one.
    const int bSecond = b.time.isValid() ? b.time.msecsSinceStartOfDay() : -1;
    if (aSecond != bSecond)
        return aSecond > bSecond;
    return a.serial > b.serial;
}

} // namespace

std::vector<Entry> list(const QString& folder)
{
    std::vector<Entry> entries;
    // Symbolic links are left out, so they are never compared, counted or deleted as backups.
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& info : infos) {
        if (std::optional<Entry> entry = entryOf(info.fileName())) {
            entry->path = info.absoluteFilePath();
            entry->size = info.size();
            entries.push_back(std::move(*entry));
        }
    }
    std::sort(entries.begin(), entries.end(), newer);
    return entries;
}

std::vector<Entry> toDrop(std::vector<Entry> entries, QDate today)
{
    // The index below serves as the rank by age, so the order the caller passes must not matter.
    std::sort(entries.begin(), entries.end(), newer);
    std::vector<Entry> kept;
    std::vector<Entry> dropped;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // With keepDays at 14, a copy 13 days old is recent and one 14 days old stays only by
        // rank. A day in the future gives a negative number and counts as recent.
        const bool recent = entries[i].day.daysTo(today) < keepDays;
        if (recent || i < std::size_t(keepFiles))
            kept.push_back(entries[i]);
        else
            dropped.push_back(entries[i]);
    }
    qint64 total = 0;
    for (const Entry& entry : kept)
        total += entry.size;
    // The kept entries are newest first, so the back is the oldest. Sizes of 90, 80 and 50 MiB
    // make 220; dropping the 50 leaves 170, within the limit of 200.
    while (kept.size() > 1 && total > maxTotalBytes) {
        total -= kept.back().size;
        dropped.push_back(kept.back());
        kept.pop_back();
    }
    // Oldest first, so that a deletion cut short has cost only the oldest copies.
    std::sort(dropped.begin(), dropped.end(),
              [](const Entry& a, const Entry& b) { return newer(b, a); });
    return dropped;
}

std::optional<QString> write(const QString& folder, const QByteArray& bytes, const QDateTime& now)
{
    if (!safefile::makePrivateFolder(folder))
        return QStringLiteral("Cannot create the folder %1.").arg(folder);
    const QDate today = now.date();
    const std::vector<Entry> existing = list(folder);
    // The size is compared first, which spares reading files that cannot match.
    const auto holds = [&bytes](const Entry& entry) {
        return entry.size == bytes.size() && readFile(entry.path) == bytes;
    };
    // The newest copy counts whatever its day, so unchanged notes do not make a new file each day.
    if (!existing.empty() && holds(existing.front()))
        return std::nullopt;
    // Copies of earlier days are not compared here: notes that return to last week's state are
    // written again.
    for (const Entry& entry : existing) {
        if (entry.day == today && holds(entry))
            return std::nullopt;
    }
    // A name never used yet, so that a second start of the day or a clock set
    // back cannot write over a copy that may be the only one of a deleted note.
    // The copy never replaces a file (checked as written), is whole or absent, 0600.
    std::optional<QString> error = QStringLiteral("No free name for a backup in %1.").arg(folder);
    // Attempt 0 is the day's plain name, 1 the name with the time, and 2 to 100 add that number;
    // no name ends in "-1". The loop ends once a write clears the error.
    for (int attempt = 0; attempt <= 100 && error; ++attempt) {
        const QString path =
            folder + u'/' +
            (attempt == 0 ? fileName(today) : fileName(now, attempt == 1 ? 0 : attempt));
        if (safefile::kindOf(path) != safefile::Kind::Missing)
            continue;
        error = safefile::writeVerifiedCopy(path, bytes);
        // Taken meanwhile by another writer: the next name.
        if (error && safefile::kindOf(path) == safefile::Kind::Missing)
            return error;
    }
    if (error)
        return error;
    // Pruning comes after the write, so a failed write deletes nothing. The folder is listed again
    // to let the new copy count towards the limits.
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
        // 59 characters and the ellipsis make exactly 60.
        summary.firstLines << (line.size() > summaryLineLength
                                   ? line.left(summaryLineLength - 1) + QChar(u'\u2026')
                                   : line);
    }
    return summary;
}

std::vector<NoteData> toRestore(const std::vector<NoteData>& current,
                                const std::vector<NoteData>& backup)
{
    // The pointers refer into current, which must stay unchanged while they are used.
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
