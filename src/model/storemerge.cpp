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
    // Ours is the version set beside: our note moves to beside's id.
    bool oursMoves = false;
};

NoteOutcome mergeLegacy(const NoteData* base, const NoteData& ours, const NoteData& theirs)
{
    NoteOutcome outcome{ours, std::nullopt, false};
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

// Which side's value of a group the merge keeps: the one whose change the
// other has seen is older; changes made apart go by the fixed order.
Side pick(const NoteData& ours, const NoteData& theirs, const QString& group)
{
    const std::optional<Dot> mine = changeOf(ours, group);
    const std::optional<Dot> other = changeOf(theirs, group);
    const bool mineSeen = hasSeen(theirs.history->versions, mine);
    const bool otherSeen = hasSeen(ours.history->versions, other);
    if (mineSeen && !otherSeen)
        return Side::Theirs;
    if (otherSeen && !mineSeen)
        return Side::Ours;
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

NoteOutcome mergeVersioned(const NoteData& ours, const NoteData& theirs,
                           const CombineFormatting& combine)
{
    const Order order = compare(ours.history->versions, theirs.history->versions);
    if (order == Order::After || (order == Order::Equal && sameFields(ours, theirs) &&
                                  ours.history == theirs.history))
        return {ours, std::nullopt, false};
    if (order == Order::Before)
        return {theirs, std::nullopt, false};

    NoteData merged = ours;
    merged.history->versions = joined(ours.history->versions, theirs.history->versions);
    for (const QString& group : {frameGroup, colorGroup, fontGroup, translucentGroup}) {
        if (pick(ours, theirs, group) == Side::Theirs)
            takeChange(merged, theirs, group);
    }

    if (ours.text == theirs.text) {
        if (pick(ours, theirs, rtfdGroup) == Side::Theirs)
            takeChange(merged, theirs, rtfdGroup);
        if (pick(ours, theirs, textGroup) == Side::Theirs)
            takeChange(merged, theirs, textGroup);
        return {merged, std::nullopt, false};
    }

    const bool oursWords = changedApart(ours, theirs, textGroup);
    const bool theirWords = changedApart(theirs, ours, textGroup);
    // New words on one side, new formatting on the other: the formatting goes
    // onto the new words where the rich text allows.
    const auto wordsFrom = [&](const NoteData& worded, const NoteData& formatted) -> bool {
        const bool formattedApart = changedApart(formatted, worded, rtfdGroup);
        std::optional<NoteData> both;
        if (formattedApart && combine)
            both = combine(formatted, worded);
        if (formattedApart && !both)
            return false;
        merged.text = worded.text;
        merged.rtfd = both ? both->rtfd : worded.rtfd;
        const std::optional<Dot> rtfdChange =
            changeOf(formattedApart ? formatted : worded, rtfdGroup);
        if (rtfdChange)
            merged.history->changes[rtfdGroup] = *rtfdChange;
        if (const std::optional<Dot> textChange = changeOf(worded, textGroup))
            merged.history->changes[textGroup] = *textChange;
        return true;
    };
    if (!oursWords && !theirWords) {
        // Both have seen each other's words: one change written two ways.
        if (pick(ours, theirs, textGroup) == Side::Theirs) {
            takeChange(merged, theirs, textGroup);
            takeChange(merged, theirs, rtfdGroup);
        }
        return {merged, std::nullopt, false};
    }
    if (theirWords && !oursWords && wordsFrom(theirs, ours))
        return {merged, std::nullopt, false};
    if (oursWords && !theirWords && wordsFrom(ours, theirs))
        return {merged, std::nullopt, false};

    // Words changed on both sides (or formatting that cannot follow them): the
    // later version by the fixed order stays in place, the other goes beside.
    // By the computer that last typed on each side first: more typing on the
    // same sides must not turn the order round, or the windows would trade places.
    const auto rank = [](const NoteData& side) {
        const std::optional<Dot> change = changeOf(side, textGroup);
        return std::make_tuple(change ? change->computer : QString(), change ? change->count : 0,
                               canonical(side.history->versions));
    };
    const bool theirsWin = rank(theirs) > rank(ours);
    const NoteData& winner = theirsWin ? theirs : ours;
    const NoteData& loser = theirsWin ? ours : theirs;
    takeChange(merged, winner, textGroup);
    takeChange(merged, winner, rtfdGroup);
    return {merged, besideAs(loser, idBeside(loser)), theirsWin};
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
bool deletedBy(const NoteData& note, const Tombstone* stone, const NoteData* base)
{
    if (!stone)
        return false;
    if (note.history) {
        // Deleted unless a value it holds was set by a change the deleter had
        // not seen (versions merged in alone change nothing it shows).
        if (!note.history->changes.empty()) {
            return std::all_of(note.history->changes.begin(), note.history->changes.end(),
                               [stone](const auto& change) {
                                   return hasSeen(stone->versions, change.second);
                               });
        }
        const Order order = compare(note.history->versions, stone->versions);
        return order == Order::Before || order == Order::Equal;
    }
    // A version from a program that keeps no history: deleted unless it
    // changed since the version last seen.
    return base && sameContent(*base, note);
}

// Notes set beside another under a derived id.
std::vector<const NoteData*> besideNotes(const std::vector<NoteData>& notes)
{
    std::vector<const NoteData*> out;
    for (const NoteData& note : notes) {
        if (note.history && note.history->besideOf)
            out.push_back(&note);
    }
    return out;
}

// The note set beside note `id` from a version that `descendant` has seen:
// one computer already put that line of the note's words aside.
const NoteData* besideFrom(const std::vector<const NoteData*>& candidates, const QUuid& id,
                           const NoteData& descendant)
{
    for (const NoteData* candidate : candidates) {
        if (candidate->history->besideOf != id)
            continue;
        const Order order = compare(candidate->history->besideFrom, descendant.history->versions);
        if (order == Order::Before || order == Order::Equal)
            return candidate;
    }
    return nullptr;
}

// Later words of a version that was set beside (`aside`), arriving from a
// computer that went on typing in the note it was set beside from. Changes of
// the two are not comparable: `aside` counts its own since it was set aside.
struct Folded
{
    NoteData inPlace;             // under aside's id
    std::optional<NoteData> also; // both went on: the arriving words beside it
};

Folded foldIntoBeside(const NoteData& aside, const NoteData& arriving)
{
    const NoteHistory& history = *aside.history;
    const Order news = compare(arriving.history->versions, history.besideFrom);
    if (news == Order::Before || news == Order::Equal)
        return {aside, std::nullopt};
    NoteData moved = arriving;
    moved.id = aside.id;
    moved.history->besideOf = history.besideOf;
    moved.history->besideFrom = history.besideFrom;
    if (history.versions == history.besideFrom)
        return {moved, std::nullopt};
    NoteData also = arriving;
    also.id = aside.id;
    return {aside, besideAs(also, derivedId(aside.id, canonical(arriving.history->versions)))};
}

bool hasHistories(const State& state)
{
    return !state.tombstones.empty() ||
           std::any_of(state.notes.begin(), state.notes.end(),
                       [](const NoteData& note) { return note.history.has_value(); });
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
        mine.deletedAtMs = std::max(mine.deletedAtMs, stone.deletedAtMs);
    }
    std::sort(out.begin(), out.end(),
              [](const Tombstone& x, const Tombstone& y) { return x.id < y.id; });
    return out;
}

Result merge(const std::vector<NoteData>& base, const State& ours, const State& theirs,
             const CombineFormatting& combine)
{
    const Index baseIndex = indexOf(base);
    const Index theirIndex = indexOf(theirs.notes);
    const Index ourIndex = indexOf(ours.notes);

    Result result;
    result.tombstones = joinedTombstones(ours.tombstones, theirs.tombstones);
    Stones stones;
    for (const Tombstone& stone : result.tombstones)
        stones.insert(stone.id, &stone);
    // A version without any history and without deletions comes from a
    // program that keeps none: a note missing from it was deleted there.
    // Any other version deletes only through its tombstones.
    const bool theirsKeepNoHistory = !theirs.notes.empty() && !hasHistories(theirs);

    // Words that lost a conflict earlier and were typed on since, on either
    // side, go on beside where the conflict put them, not into a new conflict.
    QHash<QUuid, const NoteData*> oursGoBeside;
    QHash<QUuid, NoteData> theirsGoBeside;
    QSet<QUuid> keptInPlace;
    const std::vector<const NoteData*> theirBeside = besideNotes(theirs.notes);
    const std::vector<const NoteData*> ourBeside = besideNotes(ours.notes);
    if (!theirBeside.empty() || !ourBeside.empty()) {
        for (const NoteData& note : ours.notes) {
            const NoteData* there = find(theirIndex, note.id);
            if (!there || !note.history || !there->history ||
                compare(note.history->versions, there->history->versions) != Order::Concurrent)
                continue;
            if (const NoteData* aside = besideFrom(theirBeside, note.id, note);
                aside && !find(ourIndex, aside->id)) {
                oursGoBeside.insert(note.id, aside);
            } else if (const NoteData* mine = besideFrom(ourBeside, note.id, *there)) {
                theirsGoBeside.insert(mine->id, *there);
                keptInPlace.insert(note.id);
            }
        }
    }

    // The same words set beside twice (each computer set the other's version
    // aside before it saw the other do so): the older one goes into the newer.
    QHash<QUuid, const NoteData*> oursSuperseded;
    QSet<QUuid> theirsSuperseded;
    for (const NoteData* there : theirBeside) {
        if (find(ourIndex, there->id))
            continue;
        for (const NoteData* mine : ourBeside) {
            if (mine->history->besideOf != there->history->besideOf || find(theirIndex, mine->id))
                continue;
            // Only a version untouched since it was set aside is older than
            // another: the changes of two notes are not comparable.
            const auto untouched = [](const NoteData* n) {
                return n->history->versions == n->history->besideFrom;
            };
            const Order order = compare(mine->history->besideFrom, there->history->besideFrom);
            if (untouched(there) && (order == Order::After || order == Order::Equal)) {
                theirsSuperseded.insert(there->id);
                break;
            }
            if (untouched(mine) && order == Order::Before && !oursSuperseded.contains(mine->id)) {
                oursSuperseded.insert(mine->id, there);
                break;
            }
        }
    }

    result.notes.reserve(ours.notes.size() + theirs.notes.size());
    std::vector<NoteData> beside;
    for (const NoteData& note : ours.notes) {
        const NoteData* before = find(baseIndex, note.id);
        const NoteData* there = find(theirIndex, note.id);
        const Tombstone* stone = stones.value(note.id, nullptr);
        if (const auto moving = oursGoBeside.constFind(note.id); moving != oursGoBeside.cend()) {
            Folded folded = foldIntoBeside(**moving, note);
            if (folded.also) {
                // Typed on both since: ours goes on beside that version.
                result.rekeyed.emplace_back(note.id, *folded.also);
                result.notes.push_back(*folded.also);
                result.added.push_back(std::move(folded.inPlace));
            } else {
                result.rekeyed.emplace_back(note.id, folded.inPlace);
                result.notes.push_back(std::move(folded.inPlace));
            }
            if (!deletedBy(*there, stone, before))
                result.added.push_back(*there);
            continue;
        }
        if (const auto newer = oursSuperseded.constFind(note.id); newer != oursSuperseded.cend()) {
            result.rekeyed.emplace_back(note.id, **newer);
            result.notes.push_back(**newer);
            continue;
        }
        if (keptInPlace.contains(note.id)) {
            result.notes.push_back(note);
            continue;
        }
        if (const auto arriving = theirsGoBeside.constFind(note.id);
            arriving != theirsGoBeside.cend()) {
            Folded folded = foldIntoBeside(note, *arriving);
            if (!(folded.inPlace == note))
                result.updated.push_back(folded.inPlace);
            result.notes.push_back(std::move(folded.inPlace));
            if (folded.also)
                beside.push_back(std::move(*folded.also));
            continue;
        }
        if (!there) {
            const bool deletedThere =
                deletedBy(note, stone, before) ||
                (theirsKeepNoHistory && !stone && before && sameContent(*before, note));
            if (deletedThere) {
                result.removed.push_back(note.id);
                continue;
            }
            result.notes.push_back(note);
            continue;
        }
        NoteOutcome outcome = mergeNote(before, note, *there, combine);
        if (deletedBy(outcome.note, stone, before)) {
            result.removed.push_back(note.id);
            continue;
        }
        if (outcome.oursMoves && find(ourIndex, outcome.beside->id)) {
            // Our version is beside already: it stays there, this one in place.
            outcome.oursMoves = false;
            outcome.beside.reset();
            outcome.note = note;
        }
        if (outcome.oursMoves) {
            // Our version lives on beside, in our window; the winner comes new.
            if (const NoteData* besideThere = find(theirIndex, outcome.beside->id)) {
                NoteOutcome inner = mergeNote(nullptr, *outcome.beside, *besideThere, combine);
                if (inner.oursMoves) {
                    result.added.push_back(std::move(inner.note));
                    outcome.beside = std::move(inner.beside);
                } else {
                    outcome.beside = std::move(inner.note);
                    if (inner.beside)
                        beside.push_back(std::move(*inner.beside));
                }
            }
            result.rekeyed.emplace_back(note.id, *outcome.beside);
            result.notes.push_back(*outcome.beside);
            result.added.push_back(std::move(outcome.note));
            continue;
        }
        if (!(outcome.note == note))
            result.updated.push_back(outcome.note);
        result.notes.push_back(std::move(outcome.note));
        if (outcome.beside)
            beside.push_back(std::move(*outcome.beside));
    }
    for (const NoteData& note : theirs.notes) {
        const bool movedHere =
            std::any_of(result.rekeyed.begin(), result.rekeyed.end(),
                        [&note](const auto& moved) { return moved.second.id == note.id; });
        if (find(ourIndex, note.id) || movedHere || theirsSuperseded.contains(note.id))
            continue;
        const NoteData* before = find(baseIndex, note.id);
        const Tombstone* stone = stones.value(note.id, nullptr);
        if (stone ? deletedBy(note, stone, before) || (!note.history && !before)
                  : (!note.history && before && sameContent(*before, note)))
            continue;
        result.added.push_back(note);
    }
    // A version set beside that either side holds already, or deleted since, is
    // merged by its own id.
    for (NoteData& note : beside) {
        const bool known = find(ourIndex, note.id) || find(theirIndex, note.id) ||
                           std::any_of(result.notes.begin(), result.notes.end(),
                                       [&note](const NoteData& n) { return n.id == note.id; }) ||
                           std::any_of(result.added.begin(), result.added.end(),
                                       [&note](const NoteData& n) { return n.id == note.id; });
        if (!known && !deletedBy(note, stones.value(note.id, nullptr), nullptr))
            result.added.push_back(std::move(note));
    }
    // One note per id: a version that reached an id from two sides is merged.
    QHash<QUuid, std::size_t> kept;
    for (std::size_t i = 0; i < result.notes.size(); ++i)
        kept.insert(result.notes[i].id, i);
    std::vector<NoteData> added;
    for (std::size_t i = 0; i < result.added.size(); ++i) {
        NoteData& note = result.added[i];
        const auto at = kept.constFind(note.id);
        if (at == kept.cend()) {
            kept.insert(note.id, result.notes.size() + added.size());
            added.push_back(std::move(note));
            continue;
        }
        const bool inAdded = *at >= result.notes.size();
        NoteData& there = inAdded ? added[*at - result.notes.size()] : result.notes[*at];
        NoteOutcome both = mergeNote(nullptr, there, note, combine);
        there = std::move(both.note);
        if (!inAdded) {
            for (auto& moved : result.rekeyed) {
                if (moved.second.id == there.id)
                    moved.second = there;
            }
        }
        if (both.beside && !kept.contains(both.beside->id))
            result.added.push_back(std::move(*both.beside));
    }
    result.added = std::move(added);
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
