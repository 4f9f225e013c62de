// Version vectors of notes: how two versions of a note relate, and how a
// local edit is recorded, so that merging needs no common ancestor.
#pragma once

#include "notedata.h"

#include <QString>
#include <QUuid>

namespace notehistory {

enum class Order
{
    Equal,
    Before,     // the first has seen less than the second
    After,      // the first has seen more than the second
    Concurrent, // each has changes the other has not seen
};

[[nodiscard]] Order compare(const VersionVector& a, const VersionVector& b);
[[nodiscard]] VersionVector joined(const VersionVector& a, const VersionVector& b);
// Whether the change is among those the versions count (no change: always).
[[nodiscard]] bool hasSeen(const VersionVector& versions, const std::optional<Dot>& change);
// A fixed order of changes that every computer agrees on: the higher count,
// then the greater computer id.
[[nodiscard]] bool later(const std::optional<Dot>& a, const std::optional<Dot>& b);

// The field groups a history keeps a change for.
inline const QString textGroup = QStringLiteral("text");
inline const QString rtfdGroup = QStringLiteral("rtfd");
inline const QString frameGroup = QStringLiteral("frame");
inline const QString colorGroup = QStringLiteral("colorIndex");
inline const QString fontGroup = QStringLiteral("font");
inline const QString translucentGroup = QStringLiteral("translucent");
inline const QString reminderGroup = QStringLiteral("reminder");
inline const QString workspacesGroup = QStringLiteral("allWorkspaces");
inline const QString levelGroup = QStringLiteral("windowLevel");
inline const QString lockGroup = QStringLiteral("textLocked");
[[nodiscard]] const std::vector<QString>& groups();
// Whether two records hold the same values in a group.
[[nodiscard]] bool sameGroup(const NoteData& a, const NoteData& b, const QString& group);
// A fixed order of two different values of a group, the same on every computer.
[[nodiscard]] bool groupLess(const NoteData& a, const NoteData& b, const QString& group);
// Copies a group's values.
void takeGroup(NoteData& to, const NoteData& from, const QString& group);
// The stored fields alike, the history aside.
[[nodiscard]] bool sameFields(const NoteData& a, const NoteData& b);

// `now` as the record to store after a local edit of `known` on `computer`:
// every group that differs gets a new change of this computer. `now` as it
// is when nothing differs; a new note's first record when `known` is absent.
// The new change counts above `lastCount`, this computer's highest count on
// any note: a count once given is never given again, whatever a merge kept.
[[nodiscard]] NoteData recordEdit(const NoteData* known, NoteData now, const QString& computer,
                                  qint64 lastCount = 0);

// The id of a version of a note set beside the note: the same on every computer
// that makes it from the same version.
[[nodiscard]] QUuid derivedId(const QUuid& id, const QByteArray& version);
[[nodiscard]] QByteArray canonical(const VersionVector& versions);

// A random id for this computer, kept in its preferences.
[[nodiscard]] QString newComputerId();

} // namespace notehistory
