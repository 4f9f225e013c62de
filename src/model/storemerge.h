// Merging note lists: ours, and a version of the file another computer wrote
// (or a copy a sync client set aside). Notes that carry their history merge by
// it, needing no common version; notes without one (files of programs that
// drop it) merge three-way against the version of the file last seen.
#pragma once

#include "notedata.h"

#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

namespace storemerge {

// How far a version set beside a note lies from it, in design coordinates
// (y grows upwards: the copy goes right and down).
inline constexpr double duplicateOffset = 30;

// One side of a merge: its notes in order and the notes it deleted.
struct State
{
    std::vector<NoteData> notes;
    std::vector<Tombstone> tombstones;
};

struct Result
{
    // Ours in our order without the removed ones, then the added ones.
    std::vector<NoteData> notes;
    // Notes of ours whose record changed, as they are now.
    std::vector<NoteData> updated;
    // Notes new to our list, in the order they end the merged list.
    std::vector<NoteData> added;
    // Ids of our notes that are gone.
    std::vector<QUuid> removed;
    // Notes of ours whose words lost a conflict: they live on under another id
    // (the record given), and the winning version takes the old id as a new note.
    std::vector<std::pair<QUuid, NoteData>> rekeyed;
    // Both sides' deletions.
    std::vector<Tombstone> tombstones;

    // True when the merge changed anything on our side.
    [[nodiscard]] bool changesOurs() const
    {
        return !updated.empty() || !added.empty() || !removed.empty() || !rekeyed.empty();
    }
};

// The words of `worded` with the formatting `formatted` gave the same words,
// or nothing when the rich text cannot carry both (pictures, a rewritten text).
using CombineFormatting =
    std::function<std::optional<NoteData>(const NoteData& formatted, const NoteData& worded)>;

// Text, rich text, colour, font, translucency and folding: everything but the frame.
[[nodiscard]] bool sameContent(const NoteData& a, const NoteData& b);
// Position, size and the height to unfold to.
[[nodiscard]] bool sameFrame(const NoteData& a, const NoteData& b);

// Per note id. With histories on both sides: the version that has seen the
// other's changes wins whole; versions changed concurrently merge field by
// field (the later change of a frame, colour, font, folding or translucency by
// a fixed order; words changed on one side and formatting on the other both
// kept where the rich text allows), and words changed on both sides keep one
// version in place and set the other beside it, under an id derived from the
// note's, so that every computer makes the same. A deletion beats every version
// its deleter had seen. Without histories: changed on one side only, that side
// wins, content and frame each on their own; content changed on both sides,
// theirs is added beside; deleted on one side, gone unless the other side
// changed its content. The result depends on what the sides hold, not on the
// order of their lists.
// `nowMs` stamps the deletions the merge itself makes (a copy set beside that a
// newer copy of the same words replaces).
[[nodiscard]] Result merge(const std::vector<NoteData>& base, const State& ours,
                           const State& theirs, const CombineFormatting& combine = {},
                           qint64 nowMs = 0);
[[nodiscard]] Result merge(const std::vector<NoteData>& base, const std::vector<NoteData>& ours,
                           const std::vector<NoteData>& theirs);

// A copy of the file that a sync client set aside: the same rules, with no
// version of the file in common.
[[nodiscard]] Result mergeCopy(const std::vector<NoteData>& ours,
                               const std::vector<NoteData>& copy);

// The note set beside the original under a new id (restored backups).
[[nodiscard]] NoteData duplicateBeside(const NoteData& note);

// Whether two states hold the same notes and deletions, whatever their order.
[[nodiscard]] bool sameState(const State& a, const State& b);

// Deletions of both sides, one per note id.
[[nodiscard]] std::vector<Tombstone> joinedTombstones(const std::vector<Tombstone>& a,
                                                      const std::vector<Tombstone>& b);

} // namespace storemerge
