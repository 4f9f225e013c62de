// What the store session needs of the open notes: their records as they are
// now, and the few changes a merge, a restore or a reload makes to them.
#pragma once

#include "notedata.h"

#include <QUuid>

#include <optional>
#include <vector>

class NoteBoard
{
public:
    virtual ~NoteBoard() = default;

    // Every note in list order, as it is now: what a window shows, or the
    // record as read for a note whose window is not built yet.
    [[nodiscard]] virtual std::vector<NoteData> liveRecords() const = 0;
    [[nodiscard]] virtual std::optional<NoteData> liveRecord(const QUuid& id) const = 0;
    // A note takes a record of the same id; one being typed in keeps its
    // cursor, selection, scroll position and undo history where it can.
    virtual void replaceRecord(const NoteData& record) = 0;
    // A note goes on under another id and record; its window stays as it is
    // but for what the record changes.
    virtual void moveNote(const QUuid& from, const NoteData& record) = 0;
    // A note is added and shown without taking the focus or rising above the
    // note being typed in.
    virtual void addQuietly(const NoteData& record) = 0;
    virtual void removeNote(const QUuid& id) = 0;
    // Every note replaced by these (a reload).
    virtual void replaceAll(std::vector<NoteData> records) = 0;
};
