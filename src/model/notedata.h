// The record of one note and the top level of the store file, as plain values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUuid>

#include "reminder.h"

#include <map>
#include <optional>
#include <vector>

// Members of a note or of the file that this version does not know, written by
// a newer program: each value's JSON text as it was read, written back as it is.
using OtherMembers = std::map<QString, QByteArray>;
// How a note's window stands among the others when the note chooses it
// itself; a note without its own choice follows the app-wide default.
enum class WindowLevel
{
    Normal,
    Above, // always on top
    Below, // kept below other windows, on the desktop
};

// Each computer that changed a note, with how many changes it made to it.
using VersionVector = std::map<QString, qint64>;

// One change: the computer that made it and its count there at that moment.
struct Dot
{
    QString computer;
    qint64 count = 0;

    friend bool operator==(const Dot&, const Dot&) = default;
    friend auto operator<=>(const Dot& a, const Dot& b)
    {
        if (const auto c = a.computer.compare(b.computer); c != 0)
            return c <=> 0;
        return a.count <=> b.count;
    }
};

// Where a note's fields came from: the changes each computer made, and for
// each group of fields the change that last set it. Two versions of a note
// are compared by these alone, without a common ancestor.
struct NoteHistory
{
    VersionVector versions;
    // Keyed by field group ("text", "rtfd", "frame", "colorIndex", "font",
    // "translucent", "reminder", "allWorkspaces", "windowLevel", "textLocked"); a group never
    // changed since the note was made has none.
    std::map<QString, Dot> changes;
    // A version set beside another after both computers changed its words: the
    // note it was set beside, and the versions it had then. Edits of that
    // version made elsewhere since follow it here.
    std::optional<QUuid> besideOf;
    VersionVector besideFrom;
    // The changes of words that lost a conflict and went beside: the words in
    // place no longer descend from them. Sorted; a version that has seen
    // another's knows better than that one which of these still hold.
    std::vector<Dot> setAside;

    friend bool operator==(const NoteHistory&, const NoteHistory&) = default;
};

struct NoteData
{
    QUuid id = QUuid::createUuid();
    QString text;
    // Frame in design coordinates: origin bottom-left of the primary screen, y up.
    double x = 200;
    double y = 400;
    double w = 240;
    double h = 220;
    qint64 colorIndex = 0;
    QString fontName = QStringLiteral("System");
    double fontSize = 14;
    // Absence is a state of its own: an absent field is not written to the file.
    std::optional<QByteArray> rtfd;
    std::optional<bool> translucent;
    std::optional<bool> collapsed;
    std::optional<double> expandedHeight;
    // Where the window stays and whether its words are locked: the note's own
    // choices, absent when it follows the defaults.
    std::optional<bool> allWorkspaces;
    std::optional<WindowLevel> windowLevel;
    std::optional<bool> textLocked;
    // Kept in the file as an extra member; absent in files of programs that
    // do not keep it, whose notes merge by comparison with the last version seen.
    std::optional<NoteHistory> history;
    OtherMembers otherMembers;

    // When the note asks to be shown again; an extra member as well.
    std::optional<Reminder> reminder;

    friend bool operator==(const NoteData&, const NoteData&) = default;
};

// A deleted note: what its deleter had seen of it, so that a copy changed
// elsewhere since is told apart from one that is merely old.
struct Tombstone
{
    QUuid id;
    VersionVector versions;
    // Words of versions of the note set beside it before it went: those
    // versions live on there and are not brought back by this deletion.
    std::vector<Dot> setAside;
    // Milliseconds since 1970 (UTC): old ones are dropped after a while.
    qint64 deletedAtMs = 0;

    friend bool operator==(const Tombstone&, const Tombstone&) = default;
};

struct StoreFile
{
    StoreFile(qint64 version = 1, std::vector<NoteData> notes = {},
              std::vector<Tombstone> tombstones = {}, OtherMembers otherMembers = {})
        : version(version)
        , notes(std::move(notes))
        , tombstones(std::move(tombstones))
        , otherMembers(std::move(otherMembers))
    {}

    qint64 version = 1;
    std::vector<NoteData> notes;
    std::vector<Tombstone> tombstones;
    OtherMembers otherMembers;

    friend bool operator==(const StoreFile&, const StoreFile&) = default;
};
