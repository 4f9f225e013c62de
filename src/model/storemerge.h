// Three-way merge of note lists: our list, a version of the file another
// computer wrote, and the version both started from.
#pragma once

#include "notedata.h"

#include <QUuid>

#include <vector>

namespace storemerge {

// How far a note that both sides changed is set beside ours, in design
// coordinates (y grows upwards: the copy goes right and down).
inline constexpr double duplicateOffset = 30;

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

    // True when the merge changed anything on our side.
    [[nodiscard]] bool changesOurs() const
    {
        return !updated.empty() || !added.empty() || !removed.empty();
    }
};

// Text, rich text, colour, font, translucency and folding: everything but the frame.
[[nodiscard]] bool sameContent(const NoteData& a, const NoteData& b);
// Position, size and the height to unfold to.
[[nodiscard]] bool sameFrame(const NoteData& a, const NoteData& b);

// Per note id. Changed on one side only: that side wins, content and frame each
// on their own. Content changed on both sides to different values: ours stays
// and theirs is added as a new note (fresh id, set beside ours). Added on one
// side: kept. Deleted on one side: gone unless the other side changed its content.
[[nodiscard]] Result merge(const std::vector<NoteData>& base, const std::vector<NoteData>& ours,
                           const std::vector<NoteData>& theirs);

// Merges a copy of the file that a sync client set aside: there is no common
// version, so notes only in the copy are added, a note in both with other
// content is kept twice, and nothing of ours goes away.
[[nodiscard]] Result mergeCopy(const std::vector<NoteData>& ours,
                               const std::vector<NoteData>& copy);

// The note with a fresh id, set beside the original.
[[nodiscard]] NoteData duplicateBeside(const NoteData& note);

} // namespace storemerge
