#include "storemerge.h"

#include <QHash>

namespace storemerge {

namespace {

using Index = QHash<QUuid, const NoteData*>;

Index indexOf(const std::vector<NoteData>& notes)
{
    Index index;
    index.reserve(qsizetype(notes.size()));
    for (const NoteData& note : notes)
        index.insert(note.id, &note);
    return index;
}

const NoteData* find(const Index& index, const QUuid& id)
{
    return index.value(id, nullptr);
}

void takeFrame(NoteData& to, const NoteData& from)
{
    to.x = from.x;
    to.y = from.y;
    to.w = from.w;
    to.h = from.h;
    to.expandedHeight = from.expandedHeight;
}

// The note as the merge keeps it, plus a duplicate when both sides changed
// its content to different values.
struct NoteOutcome
{
    NoteData note;
    std::optional<NoteData> duplicate;
};

NoteOutcome mergeNote(const NoteData* base, const NoteData& ours, const NoteData& theirs)
{
    NoteOutcome outcome{ours, std::nullopt};
    if (sameContent(ours, theirs)) {
        // Equal edits on both sides are one edit; a frame moved only over
        // there follows.
        if (base && sameFrame(ours, *base) && !sameFrame(theirs, *base))
            takeFrame(outcome.note, theirs);
        return outcome;
    }
    // The same words in rich text written anew (another program's writer,
    // another font set-up) are no edit when the other side changed the words.
    const auto onlyRewritten = [base](const NoteData& side) {
        NoteData sameRtfd = side;
        sameRtfd.rtfd = base->rtfd;
        return sameContent(sameRtfd, *base);
    };
    bool oursEdited = !base || !sameContent(ours, *base);
    bool theirsEdited = !base || !sameContent(theirs, *base);
    if (base && oursEdited && theirsEdited && ours.text != theirs.text) {
        if (onlyRewritten(theirs))
            theirsEdited = false;
        else if (onlyRewritten(ours))
            oursEdited = false;
    }
    if (oursEdited && theirsEdited) {
        outcome.duplicate = duplicateBeside(theirs);
        return outcome;
    }
    if (theirsEdited) {
        outcome.note = theirs;
        // Our frame wins unless only they moved it.
        if (!base || !sameFrame(ours, *base) || sameFrame(theirs, *base))
            takeFrame(outcome.note, ours);
    }
    return outcome;
}

} // namespace

bool sameContent(const NoteData& a, const NoteData& b)
{
    return a.text == b.text && a.rtfd == b.rtfd && a.colorIndex == b.colorIndex &&
           a.fontName == b.fontName && a.fontSize == b.fontSize && a.translucent == b.translucent &&
           a.collapsed == b.collapsed;
}

bool sameFrame(const NoteData& a, const NoteData& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
           a.expandedHeight == b.expandedHeight;
}

NoteData duplicateBeside(const NoteData& note)
{
    NoteData copy = note;
    copy.id = QUuid::createUuid();
    copy.x += duplicateOffset;
    copy.y -= duplicateOffset;
    return copy;
}

Result merge(const std::vector<NoteData>& base, const std::vector<NoteData>& ours,
             const std::vector<NoteData>& theirs)
{
    const Index baseIndex = indexOf(base);
    const Index theirIndex = indexOf(theirs);
    const Index ourIndex = indexOf(ours);

    Result result;
    result.notes.reserve(ours.size() + theirs.size());
    std::vector<NoteData> duplicates;
    for (const NoteData& note : ours) {
        const NoteData* before = find(baseIndex, note.id);
        const NoteData* there = find(theirIndex, note.id);
        if (!there) {
            // Deleted over there: it goes unless we edited it since (a frame
            // moved onto this computer's screens is no edit).
            if (before && sameContent(*before, note)) {
                result.removed.push_back(note.id);
                continue;
            }
            result.notes.push_back(note);
            continue;
        }
        NoteOutcome outcome = mergeNote(before, note, *there);
        if (!(outcome.note == note))
            result.updated.push_back(outcome.note);
        result.notes.push_back(std::move(outcome.note));
        if (outcome.duplicate)
            duplicates.push_back(std::move(*outcome.duplicate));
    }
    for (const NoteData& note : theirs) {
        if (find(ourIndex, note.id))
            continue;
        const NoteData* before = find(baseIndex, note.id);
        // Deleted here and not edited there: it stays deleted.
        if (before && sameContent(*before, note))
            continue;
        result.added.push_back(note);
    }
    result.added.insert(result.added.end(), duplicates.begin(), duplicates.end());
    result.notes.insert(result.notes.end(), result.added.begin(), result.added.end());
    return result;
}

Result mergeCopy(const std::vector<NoteData>& ours, const std::vector<NoteData>& copy)
{
    // With no common version every difference is an edit on both sides, and a
    // note missing from the copy was added here.
    return merge({}, ours, copy);
}

} // namespace storemerge
