// Daily copies of the notes file kept on this computer, which of them to keep,
// and what restoring one brings back.
#pragma once

#include "notedata.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace backups {

inline constexpr int keepDays = 14;
inline constexpr int keepFiles = 8;
inline constexpr qint64 maxTotalBytes = 200LL * 1024 * 1024;

struct Entry
{
    QString path;
    QDate day;
    qint64 size = 0;
    // For a later copy of the same day: the time its name carries, and a
    // number when two were made in one second. Invalid and 0 for the day's first.
    QTime time;
    int serial = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// "<local data folder>/Quillmote/backups": never the cloud folder, each
// computer keeps its own.
[[nodiscard]] QString defaultFolder();

// "notes-2026-12-16.json" for the day's first copy; a later one of the same
// day is "notes-2026-12-16-101010.json" (local time), then
// "notes-2026-12-16-101010-2.json" within the same second.
[[nodiscard]] QString fileName(QDate day);
[[nodiscard]] QString fileName(const QDateTime& at, int serial = 0);
// The day a backup's name carries; absent for other names.
[[nodiscard]] std::optional<QDate> dayOf(const QString& fileName);
// The entry a backup's name describes (path and size left empty).
[[nodiscard]] std::optional<Entry> entryOf(const QString& fileName);

// The backups in folder, newest first: by day, then by the time in the name,
// the day's first copy before any later one.
[[nodiscard]] std::vector<Entry> list(const QString& folder);

// Those to delete: a backup stays when it is of the last keepDays days or among
// the keepFiles newest; then the oldest go while all together are over
// maxTotalBytes, though never the newest.
[[nodiscard]] std::vector<Entry> toDrop(std::vector<Entry> entries, QDate today);

// Writes the bytes as a backup of now's day (folder 0700, file 0600) unless the
// newest backup or one of that day holds the same bytes, then drops what
// toDrop() names. What the folder holds decides the name: the day's own name
// while it is free, else one with the time. A backup once written is never
// replaced, whatever the clock says. A failed write leaves no partial file.
// The error text on failure.
[[nodiscard]] std::optional<QString> write(const QString& folder, const QByteArray& bytes,
                                           const QDateTime& now);

// What the restore window shows of one backup.
struct Summary
{
    int noteCount = 0;
    QStringList firstLines; // of the first few notes
};
[[nodiscard]] Summary summarize(const std::vector<NoteData>& notes);

// The notes of a backup that restoring adds: those whose id is not current,
// and for an id present in both with other text, the backup's version under a
// fresh id unless some current note has that text. Nothing current is removed
// or overwritten.
[[nodiscard]] std::vector<NoteData> toRestore(const std::vector<NoteData>& current,
                                              const std::vector<NoteData>& backup);

} // namespace backups
