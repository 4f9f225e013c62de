#include "storemerge.h"

#include "notehistory.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace storemerge {

namespace {

using namespace notehistory;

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

Dot wordsOf(const NoteData& note)
{
    const auto it = note.history->changes.find(notehistory::textGroup);
    return it == note.history->changes.end() ? Dot{} : it->second;
}

std::vector<Dot> united(const std::vector<Dot>& a, const std::vector<Dot>& b)
{
    std::vector<Dot> out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// Lists of words set aside are kept sorted.
bool listsAside(const std::vector<Dot>& setAside, const Dot& words)
{
    return std::binary_search(setAside.begin(), setAside.end(), words);
}

bool listedAside(const NoteData& note, const Dot& words)
{
    return listsAside(note.history->setAside, words);
}

// Whether the words of `later` descend from the words `words`: they are those
// very words, or it has seen them and they were not set beside on the way.
// (Files written before a version's list was told apart from the other's can
// list its own words as set aside.)
bool wordsDescend(const NoteData& later, const VersionVector& from, const Dot& words)
{
    if (!hasSeen(from, words))
        return false;
    return wordsOf(later) == words || !listedAside(later, words);
}

// The words among `words` that `versions` have not seen.
std::vector<Dot> unseenBy(const VersionVector& versions, const std::vector<Dot>& words)
{
    std::vector<Dot> unseen;
    std::copy_if(words.begin(), words.end(), std::back_inserter(unseen),
                 [&versions](const Dot& change) { return !hasSeen(versions, change); });
    return unseen;
}

// What the words in place no longer descend from when they are `inPlace`'s:
// its own list, and the words the other side set aside that it had not seen.
// What it had seen, its own list tells: merged in, they may be its ancestors
// (set beside on another computer, kept in place on this one).
std::vector<Dot> setAsideFor(const NoteData& inPlace, const NoteData& other)
{
    return united(inPlace.history->setAside,
                  unseenBy(inPlace.history->versions, other.history->setAside));
}

// A version of a note set beside it: the same id on every computer that makes
// it from the same version.
NoteData besideAs(const NoteData& note, const QUuid& id)
{
    NoteData copy = note;
    copy.id = id;
    if (copy.history) {
        copy.history->besideOf = note.id;
        copy.history->besideFrom = note.history->versions;
    }
    copy.x += duplicateOffset;
    copy.y -= duplicateOffset;
    return copy;
}

QUuid idBeside(const NoteData& note)
{
    if (note.history)
        return derivedId(note.id, canonical(note.history->versions));
    // Without a history the content names the version.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(note.text.toUtf8());
    hash.addData(note.rtfd.value_or(QByteArray()));
    return derivedId(note.id, hash.result());
}

// The outcome for one id both sides hold.
struct NoteOutcome
{
    NoteData note;
    // Set beside `note` under its own id.
    std::optional<NoteData> beside;
};

NoteOutcome mergeLegacy(const NoteData* base, const NoteData& ours, const NoteData& theirs)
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
        outcome.beside = besideAs(theirs, idBeside(theirs));
        return outcome;
    }
    if (theirsEdited) {
        const std::optional<NoteHistory> history = ours.history;
        outcome.note = theirs;
        // Our history goes on: the next save counts this as our change.
        outcome.note.history = history;
        // A program without histories drops the reminder too: ours stays.
        if (!theirs.reminder)
            outcome.note.reminder = ours.reminder;
        // Our frame wins unless only they moved it.
        if (!base || !sameFrame(ours, *base) || sameFrame(theirs, *base))
            takeFrame(outcome.note, ours);
    }
    return outcome;
}

enum class Side
{
    Ours,
    Theirs,
};

std::optional<Dot> changeOf(const NoteData& note, const QString& group)
{
    const auto it = note.history->changes.find(group);
    if (it == note.history->changes.end())
        return std::nullopt;
    return it->second;
}

// Which side's value of a group the merge keeps. Change counts grow past every
// count a computer has seen, so the later change by the fixed order is also
// the one made after seeing the other: the choice is the same whichever side
// merges and in whatever order versions meet.
Side pick(const NoteData& ours, const NoteData& theirs, const QString& group)
{
    const std::optional<Dot> mine = changeOf(ours, group);
    const std::optional<Dot> other = changeOf(theirs, group);
    if (later(other, mine))
        return Side::Theirs;
    if (later(mine, other))
        return Side::Ours;
    // The same change written differently on two computers (rich text made
    // anew from the same merge): both keep the same one.
    return groupLess(ours, theirs, group) ? Side::Theirs : Side::Ours;
}

void takeChange(NoteData& to, const NoteData& from, const QString& group)
{
    takeGroup(to, from, group);
    if (const std::optional<Dot> change = changeOf(from, group))
        to.history->changes[group] = *change;
    else
        to.history->changes.erase(group);
}

// Whether a side has changed the group since the other side's version.
bool changedApart(const NoteData& side, const NoteData& other, const QString& group)
{
    return !hasSeen(other.history->versions, changeOf(side, group));
}

// The order in which versions whose words changed apart take the place: by
// the computer that last typed first, so that more typing on the same two
// computers never turns it round (the windows would trade places).
auto wordsRank(const NoteData& side)
{
    const std::optional<Dot> change = changeOf(side, textGroup);
    return std::make_tuple(change ? change->computer : QString(), change ? change->count : 0,
                           canonical(side.history->versions), side.text);
}

// A newer program's members of two versions changed apart: both sides' kept;
// where both hold one, the same choice on every computer.
OtherMembers joinedMembers(const OtherMembers& ours, const OtherMembers& theirs)
{
    OtherMembers joined = ours;
    for (const auto& [name, value] : theirs) {
        auto [at, added] = joined.try_emplace(name, value);
        if (!added && value > at->second)
            at->second = value;
    }
    return joined;
}

NoteOutcome mergeVersioned(const NoteData& ours, const NoteData& theirs,
                           const CombineFormatting& combine)
{
    const Order order = compare(ours.history->versions, theirs.history->versions);
    if (order == Order::After || order == Order::Before) {
        NoteData newer = order == Order::After ? ours : theirs;
        newer.history->setAside = setAsideFor(newer, order == Order::After ? theirs : ours);
        return {newer, std::nullopt};
    }
    if (order == Order::Equal && ours == theirs)
        return {ours, std::nullopt};

    NoteData merged = ours;
    merged.otherMembers = joinedMembers(ours.otherMembers, theirs.otherMembers);
    merged.history->versions = joined(ours.history->versions, theirs.history->versions);
    for (const QString& group : {frameGroup, colorGroup, fontGroup, translucentGroup, reminderGroup,
                                 workspacesGroup, levelGroup, lockGroup}) {
        if (pick(ours, theirs, group) == Side::Theirs)
            takeChange(merged, theirs, group);
    }

    const bool oursWords = ours.text != theirs.text && changedApart(ours, theirs, textGroup);
    const bool theirWords = ours.text != theirs.text && changedApart(theirs, ours, textGroup);
    // Each side set the other's words beside (two computers settled the same
    // conflict each its own way): a conflict of words still, or the words
    // one side kept in place would be nowhere.
    const bool besideEachOther = ours.text != theirs.text && listedAside(ours, wordsOf(theirs)) &&
                                 listedAside(theirs, wordsOf(ours));
    if ((!oursWords || !theirWords) && !besideEachOther) {
        // New words on one side only (or none): they win; formatting the other
        // side gave the old words goes onto them where the rich text allows.
        const bool wordsTheirs =
            theirWords || (!oursWords && pick(ours, theirs, textGroup) == Side::Theirs);
        const NoteData& worded = wordsTheirs ? theirs : ours;
        const NoteData& formatted = wordsTheirs ? ours : theirs;
        takeChange(merged, worded, textGroup);
        // The same words on both sides: either list may have more, by the
        // ways the two versions came about, and every computer takes both.
        merged.history->setAside =
            wordsOf(worded) == wordsOf(formatted)
                ? united(worded.history->setAside, formatted.history->setAside)
                : setAsideFor(worded, formatted);
        if (ours.text == theirs.text) {
            if (pick(ours, theirs, rtfdGroup) == Side::Theirs)
                takeChange(merged, theirs, rtfdGroup);
            else
                takeChange(merged, ours, rtfdGroup);
            return {merged, std::nullopt};
        }
        if (!changedApart(formatted, worded, rtfdGroup) || formatted.rtfd == worded.rtfd) {
            takeChange(merged, worded, rtfdGroup);
            return {merged, std::nullopt};
        }
        if (combine) {
            if (const std::optional<NoteData> both = combine(formatted, worded)) {
                merged.rtfd = both->rtfd;
                const std::optional<Dot> a = changeOf(formatted, rtfdGroup);
                const std::optional<Dot> b = changeOf(worded, rtfdGroup);
                if (const std::optional<Dot> last = later(a, b) ? a : b)
                    merged.history->changes[rtfdGroup] = *last;
                return {merged, std::nullopt};
            }
        }
    }

    // Words changed on both sides (or formatting that cannot follow new words):
    // one version stays in place, the other goes beside under an id derived
    // from it, the same on every computer.
    const bool theirsWin = wordsRank(theirs) > wordsRank(ours);
    const NoteData& winner = theirsWin ? theirs : ours;
    const NoteData& loser = theirsWin ? ours : theirs;
    takeChange(merged, winner, textGroup);
    takeChange(merged, winner, rtfdGroup);
    // The words in place no longer descend from the loser's: copies of them
    // set beside later never replace the one made now.
    merged.history->setAside = united(setAsideFor(winner, loser), {wordsOf(loser)});
    return {merged, besideAs(loser, idBeside(loser))};
}

NoteOutcome mergeNote(const NoteData* base, const NoteData& ours, const NoteData& theirs,
                      const CombineFormatting& combine)
{
    if (ours.history && theirs.history)
        return mergeVersioned(ours, theirs, combine);
    return mergeLegacy(base, ours, theirs);
}

using Stones = QHash<QUuid, const Tombstone*>;

// Whether a deletion covers this version of a note: its deleter had seen it.
// Whether a deleter had seen everything a version shows: no value of it was
// set by a change the deleter had not seen (versions merged in whose words
// went beside change nothing it shows).
bool shownToDeleter(const NoteData& note, const Tombstone& stone)
{
    if (!note.history->changes.empty()) {
        return std::all_of(
            note.history->changes.begin(), note.history->changes.end(),
            [&stone](const auto& change) { return hasSeen(stone.versions, change.second); });
    }
    const Order order = compare(note.history->versions, stone.versions);
    return order == Order::Before || order == Order::Equal;
}

bool deletedBy(const NoteData& note, const Tombstone* stone, const NoteData* base)
{
    if (!stone)
        return false;
    if (note.history) {
        // A version whose words went beside lives on there.
        if (listsAside(stone->setAside, wordsOf(note)))
            return true;
        return shownToDeleter(note, *stone);
    }
    // A version from a program that keeps no history: deleted unless it
    // changed since the version last seen.
    return base && sameContent(*base, note);
}

bool hasHistories(const State& state)
{
    return !state.tombstones.empty() ||
           std::any_of(state.notes.begin(), state.notes.end(),
                       [](const NoteData& note) { return note.history.has_value(); });
}

bool untouchedBeside(const NoteData& note)
{
    return note.history && note.history->besideOf &&
           note.history->versions == note.history->besideFrom;
}

} // namespace

bool sameContent(const NoteData& a, const NoteData& b)
{
    return a.text == b.text && a.rtfd == b.rtfd && a.colorIndex == b.colorIndex &&
           a.fontName == b.fontName && a.fontSize == b.fontSize && a.translucent == b.translucent &&
           a.collapsed == b.collapsed && a.allWorkspaces == b.allWorkspaces &&
           a.windowLevel == b.windowLevel && a.textLocked == b.textLocked;
}

bool sameFrame(const NoteData& a, const NoteData& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
           a.expandedHeight == b.expandedHeight;
}

NoteData duplicateBeside(const NoteData& note)
{
    return besideAs(note, QUuid::createUuid());
}

std::vector<Tombstone> joinedTombstones(const std::vector<Tombstone>& a,
                                        const std::vector<Tombstone>& b)
{
    std::vector<Tombstone> out = a;
    QHash<QUuid, std::size_t> at;
    for (std::size_t i = 0; i < out.size(); ++i)
        at.insert(out[i].id, i);
    for (const Tombstone& stone : b) {
        const auto it = at.constFind(stone.id);
        if (it == at.cend()) {
            at.insert(stone.id, out.size());
            out.push_back(stone);
            continue;
        }
        Tombstone& mine = out[*it];
        mine.versions = joined(mine.versions, stone.versions);
        mine.setAside = united(mine.setAside, stone.setAside);
        mine.deletedAtMs = std::max(mine.deletedAtMs, stone.deletedAtMs);
    }
    std::sort(out.begin(), out.end(),
              [](const Tombstone& x, const Tombstone& y) { return x.id < y.id; });
    return out;
}

Result merge(const std::vector<NoteData>& base, const State& ours, const State& theirs,
             const CombineFormatting& combine, qint64 nowMs)
{
    const Index baseIndex = indexOf(base);
    const Index theirIndex = indexOf(theirs.notes);
    const Index ourIndex = indexOf(ours.notes);
    // A version without any history and without deletions comes from a
    // program that keeps none: a note missing from it was deleted there.
    // Any other version deletes only through its tombstones.
    const bool theirsKeepNoHistory = !theirs.notes.empty() && !hasHistories(theirs);

    // Every note of both sides, one per id, ours first in our order.
    std::vector<NoteData> joinedNotes;
    joinedNotes.reserve(ours.notes.size() + theirs.notes.size());
    QHash<QUuid, std::size_t> at;
    std::vector<NoteData> beside;
    // Our notes whose words lost and now live beside.
    struct Lost
    {
        QUuid id;
        Dot words;
        VersionVector versions;
    };
    std::vector<Lost> oursLost;
    for (const NoteData& note : ours.notes) {
        const NoteData* there = find(theirIndex, note.id);
        at.insert(note.id, joinedNotes.size());
        if (!there) {
            joinedNotes.push_back(note);
            continue;
        }
        NoteOutcome outcome = mergeNote(find(baseIndex, note.id), note, *there, combine);
        // Our words lost here, or on another computer that set them beside
        // already: our window goes on with them there.
        if (note.history && outcome.note.history && note.text != outcome.note.text &&
            listedAside(outcome.note, wordsOf(note)))
            oursLost.push_back({note.id, wordsOf(note), note.history->versions});
        joinedNotes.push_back(std::move(outcome.note));
        if (outcome.beside)
            beside.push_back(std::move(*outcome.beside));
    }
    for (const NoteData& note : theirs.notes) {
        if (at.contains(note.id))
            continue;
        at.insert(note.id, joinedNotes.size());
        joinedNotes.push_back(note);
    }
    // A version set beside that a side holds already merges with it by its
    // own id. Each round sets beside only versions with strictly fewer
    // changes, so this ends.
    for (std::size_t i = 0; i < beside.size(); ++i) {
        NoteData note = beside[i];
        const auto it = at.constFind(note.id);
        if (it == at.cend()) {
            at.insert(note.id, joinedNotes.size());
            joinedNotes.push_back(std::move(note));
            continue;
        }
        NoteOutcome outcome = mergeNote(nullptr, joinedNotes[*it], note, combine);
        joinedNotes[*it] = std::move(outcome.note);
        if (outcome.beside && beside.size() < 64)
            beside.push_back(std::move(*outcome.beside));
    }

    Result result;
    std::vector<Tombstone> stonesMade;
    // The same words set beside twice (a computer went on typing before it
    // saw its words set aside): an untouched older copy makes way for the newer.
    QHash<QUuid, std::vector<const NoteData*>> besideByOrigin;
    for (const NoteData& note : joinedNotes) {
        if (note.history && note.history->besideOf)
            besideByOrigin[*note.history->besideOf].push_back(&note);
    }
    for (const auto& copies : std::as_const(besideByOrigin)) {
        for (const NoteData* older : copies) {
            if (!untouchedBeside(*older))
                continue;
            const bool superseded =
                std::any_of(copies.begin(), copies.end(), [older](const NoteData* newer) {
                    if (newer == older ||
                        !wordsDescend(*newer, newer->history->besideFrom, wordsOf(*older)))
                        return false;
                    // The same words set beside twice: one copy stays, the
                    // same one everywhere.
                    return !(wordsOf(*newer) == wordsOf(*older)) || !untouchedBeside(*newer) ||
                           canonical(older->history->besideFrom) <
                               canonical(newer->history->besideFrom);
                });
            if (superseded)
                stonesMade.push_back(Tombstone{older->id, older->history->versions, {}, nowMs});
        }
    }
    result.tombstones =
        joinedTombstones(joinedTombstones(ours.tombstones, theirs.tombstones), stonesMade);
    Stones stones;
    for (const Tombstone& stone : result.tombstones)
        stones.insert(stone.id, &stone);

    std::vector<NoteData> kept;
    kept.reserve(joinedNotes.size());
    std::vector<Tombstone> deletedAside;
    for (NoteData& note : joinedNotes) {
        const NoteData* before = find(baseIndex, note.id);
        const Tombstone* stone = stones.value(note.id, nullptr);
        const bool oursHas = find(ourIndex, note.id);
        const bool theirsHas = find(theirIndex, note.id);
        bool deleted = deletedBy(note, stone, before);
        // Missing from a file that keeps no history: deleted there unless
        // changed here since the version last seen.
        if (oursHas && !theirsHas)
            deleted =
                deleted || (theirsKeepNoHistory && !stone && before && sameContent(*before, note));
        else if (!oursHas && theirsHas && !note.history)
            deleted = stone ? deleted || !before : before && sameContent(*before, note);
        // A version set beside on one computer that another had deleted, as it
        // was, with the note: gone too, unless the deleter had set these very
        // words beside itself (they live on in this copy).
        if (!deleted && untouchedBeside(note)) {
            const Tombstone* original = stones.value(*note.history->besideOf, nullptr);
            if (original && !stone && !listsAside(original->setAside, wordsOf(note)) &&
                shownToDeleter(note, *original)) {
                deleted = true;
                deletedAside.push_back(
                    Tombstone{note.id, note.history->versions, {}, original->deletedAtMs});
            }
        }
        if (!deleted) {
            // Back after a deletion, from a version that had not seen the words
            // its deleter had set beside: they are not its words either, though
            // the next edit here counts past them.
            if (stone && note.history)
                note.history->setAside = united(note.history->setAside,
                                                unseenBy(note.history->versions, stone->setAside));
            kept.push_back(std::move(note));
        } else if (stone && note.history) {
            // Gone here with all this version had seen: what it showed its
            // deleter had seen, the rest was overwritten or lives on beside.
            // An older version arriving later must not bring it back.
            deletedAside.push_back(Tombstone{note.id,
                                             joined(stone->versions, note.history->versions),
                                             note.history->setAside, stone->deletedAtMs});
        }
    }
    result.tombstones = joinedTombstones(result.tombstones, deletedAside);

    // A copy set beside whose words the note in place went on from (its
    // computer typed on before it saw them set aside, and the winner is gone)
    // makes way for it.
    {
        const Index inPlace = indexOf(kept);
        std::vector<Tombstone> replaced;
        for (const NoteData& note : kept) {
            if (!untouchedBeside(note))
                continue;
            const NoteData* origin = find(inPlace, *note.history->besideOf);
            if (origin && origin->history &&
                wordsDescend(*origin, origin->history->versions, wordsOf(note)))
                replaced.push_back(Tombstone{note.id, note.history->versions, {}, nowMs});
        }
        if (!replaced.empty()) {
            result.tombstones = joinedTombstones(result.tombstones, replaced);
            std::erase_if(kept, [&replaced](const NoteData& note) {
                return std::any_of(replaced.begin(), replaced.end(),
                                   [&note](const Tombstone& stone) { return stone.id == note.id; });
            });
        }
    }

    // Our window of a note whose words lost goes on with the copy that holds
    // them: the newest copy set beside from a version that has seen ours.
    const Index keptIndex = indexOf(kept);
    QHash<QUuid, QUuid> movedTo;
    QSet<QUuid> targets;
    for (const auto& [id, words, versions] : oursLost) {
        const NoteData* target = nullptr;
        for (const NoteData& note : kept) {
            if (!note.history || note.history->besideOf != id || ourIndex.contains(note.id) ||
                targets.contains(note.id) || !wordsDescend(note, note.history->besideFrom, words))
                continue;
            const Order order = compare(versions, note.history->besideFrom);
            if ((order == Order::Before || order == Order::Equal) &&
                (!target ||
                 compare(note.history->besideFrom, target->history->besideFrom) == Order::Before))
                target = &note;
        }
        if (target) {
            movedTo.insert(id, target->id);
            targets.insert(target->id);
            result.rekeyed.emplace_back(id, *target);
        }
    }

    for (const NoteData& note : kept) {
        const NoteData* mine = find(ourIndex, note.id);
        if (targets.contains(note.id)) {
            continue;
        }
        if (!mine || movedTo.contains(note.id)) {
            result.added.push_back(note);
            continue;
        }
        if (!(note == *mine))
            result.updated.push_back(note);
    }
    for (const NoteData& note : ours.notes) {
        if (!keptIndex.contains(note.id) && !movedTo.contains(note.id))
            result.removed.push_back(note.id);
    }
    // Ours in our order (a moved note where its window is), then the new ones.
    for (const NoteData& note : ours.notes) {
        if (const auto moved = movedTo.constFind(note.id); moved != movedTo.cend())
            result.notes.push_back(*find(keptIndex, *moved));
        else if (const NoteData* now = find(keptIndex, note.id))
            result.notes.push_back(*now);
    }
    result.notes.insert(result.notes.end(), result.added.begin(), result.added.end());
    return result;
}

Result merge(const std::vector<NoteData>& base, const std::vector<NoteData>& ours,
             const std::vector<NoteData>& theirs)
{
    return merge(base, State{ours, {}}, State{theirs, {}});
}

Result mergeCopy(const std::vector<NoteData>& ours, const std::vector<NoteData>& copy)
{
    return merge({}, State{ours, {}}, State{copy, {}});
}

bool sameState(const State& a, const State& b)
{
    if (a.notes.size() != b.notes.size())
        return false;
    const Index index = indexOf(b.notes);
    for (const NoteData& note : a.notes) {
        const NoteData* other = find(index, note.id);
        if (!other || !(*other == note))
            return false;
    }
    return joinedTombstones(a.tombstones, {}) == joinedTombstones(b.tombstones, {});
}

} // namespace storemerge
