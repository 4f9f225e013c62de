// Daily copies of the notes file kept on this computer, which of them to keep,
// and what restoring one brings back.
#pragma once

#include "notedata.h"

#include <QDate>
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

    friend bool operator==(const Entry&, const Entry&) = default;
};

// "<local data folder>/Quillmote/backups": never the cloud folder, each
// computer keeps its own.
[[nodiscard]] QString defaultFolder();

// "notes-2026-12-16.json"; dayOf() reads it back, absent for other names.
[[nodiscard]] QString fileName(QDate day);
[[nodiscard]] std::optional<QDate> dayOf(const QString& fileName);

// The backups in folder, newest first.
[[nodiscard]] std::vector<Entry> list(const QString& folder);

// Those to delete: a backup stays when it is of the last keepDays days or among
// the keepFiles newest; then the oldest go while all together are over
// maxTotalBytes, though never the newest.
[[nodiscard]] std::vector<Entry> toDrop(std::vector<Entry> entries, QDate today);

// Writes the bytes as the backup of today (folder 0700, file 0600) unless the
// newest backup holds the same bytes, then drops what toDrop() names. A failed
// write leaves no partial file. The error text on failure.
[[nodiscard]] std::optional<QString> write(const QString& folder, const QByteArray& bytes,
                                           QDate today);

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
