#include "notehistory.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <tuple>

namespace notehistory {

Order compare(const VersionVector& a, const VersionVector& b)
{
    bool aAhead = false;
    bool bAhead = false;
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
        if (ib == b.end() || (ia != a.end() && ia->first < ib->first)) {
            aAhead = true;
            ++ia;
        } else if (ia == a.end() || ib->first < ia->first) {
            bAhead = true;
            ++ib;
        } else {
            if (ia->second > ib->second)
                aAhead = true;
            else if (ia->second < ib->second)
                bAhead = true;
            ++ia;
            ++ib;
        }
    }
    if (aAhead && bAhead)
        return Order::Concurrent;
    if (aAhead)
        return Order::After;
    return bAhead ? Order::Before : Order::Equal;
}

VersionVector joined(const VersionVector& a, const VersionVector& b)
{
    VersionVector out = a;
    for (const auto& [computer, count] : b) {
        qint64& mine = out[computer];
        mine = std::max(mine, count);
    }
    return out;
}

bool hasSeen(const VersionVector& versions, const std::optional<Dot>& change)
{
    if (!change)
        return true;
    const auto it = versions.find(change->computer);
    return it != versions.end() && it->second >= change->count;
}

bool later(const std::optional<Dot>& a, const std::optional<Dot>& b)
{
    if (!b)
        return a.has_value();
    if (!a)
        return false;
    if (a->count != b->count)
        return a->count > b->count;
    return a->computer > b->computer;
}

namespace {

// What the history knows of one field group: whether two records hold the same
// values, a fixed order of different values, and copying them.
struct FieldGroup
{
    const QString* name;
    bool (*same)(const NoteData&, const NoteData&);
    bool (*less)(const NoteData&, const NoteData&);
    void (*take)(NoteData&, const NoteData&);
};

// Groups of plain members, compared member by member in the order given (an
// absent value before any present one).
template<auto... members>
bool sameMembers(const NoteData& a, const NoteData& b)
{
    return ((a.*members == b.*members) && ...);
}

template<auto... members>
bool membersLess(const NoteData& a, const NoteData& b)
{
    return std::tie(a.*members...) < std::tie(b.*members...);
}

template<auto... members>
void takeMembers(NoteData& to, const NoteData& from)
{
    ((to.*members = from.*members), ...);
}

template<auto... members>
FieldGroup plainGroup(const QString& name)
{
    return {&name, &sameMembers<members...>, &membersLess<members...>, &takeMembers<members...>};
}

bool reminderLess(const NoteData& a, const NoteData& b)
{
    // Any fixed order will do; a finished one goes last so that it wins a tie.
    const auto key = [](const Reminder& r) {
        return std::tuple(r.done, r.date, r.time, r.zone, int(r.repeat),
                          r.snoozedUntil.value_or(-1));
    };
    if (a.reminder.has_value() != b.reminder.has_value())
        return !a.reminder.has_value();
    return a.reminder && key(*a.reminder) < key(*b.reminder);
}

// A new group is one row here and one name in the header.
const std::array<FieldGroup, 10>& fieldGroups()
{
    static const std::array<FieldGroup, 10> table{
        plainGroup<&NoteData::text>(textGroup),
        plainGroup<&NoteData::rtfd>(rtfdGroup),
        plainGroup<&NoteData::x, &NoteData::y, &NoteData::w, &NoteData::h, &NoteData::collapsed,
                   &NoteData::expandedHeight>(frameGroup),
        plainGroup<&NoteData::colorIndex>(colorGroup),
        plainGroup<&NoteData::fontName, &NoteData::fontSize>(fontGroup),
        plainGroup<&NoteData::translucent>(translucentGroup),
        FieldGroup{&reminderGroup, &sameMembers<&NoteData::reminder>, &reminderLess,
                   &takeMembers<&NoteData::reminder>},
        plainGroup<&NoteData::allWorkspaces>(workspacesGroup),
        plainGroup<&NoteData::windowLevel>(levelGroup),
        plainGroup<&NoteData::textLocked>(lockGroup),
    };
    return table;
}

const FieldGroup* fieldGroup(const QString& name)
{
    for (const FieldGroup& group : fieldGroups()) {
        if (*group.name == name)
            return &group;
    }
    return nullptr;
}

} // namespace

const std::vector<QString>& groups()
{
    static const std::vector<QString> all = [] {
        std::vector<QString> names;
        for (const FieldGroup& group : fieldGroups())
            names.push_back(*group.name);
        return names;
    }();
    return all;
}

bool sameGroup(const NoteData& a, const NoteData& b, const QString& group)
{
    const FieldGroup* fields = fieldGroup(group);
    return !fields || fields->same(a, b);
}

bool groupLess(const NoteData& a, const NoteData& b, const QString& group)
{
    const FieldGroup* fields = fieldGroup(group);
    return fields && fields->less(a, b);
}

void takeGroup(NoteData& to, const NoteData& from, const QString& group)
{
    if (const FieldGroup* fields = fieldGroup(group))
        fields->take(to, from);
}

bool sameFields(const NoteData& a, const NoteData& b)
{
    if (a.id != b.id)
        return false;
    for (const QString& group : groups()) {
        if (!sameGroup(a, b, group))
            return false;
    }
    return true;
}

NoteData recordEdit(const NoteData* known, NoteData now, const QString& computer, qint64 lastCount)
{
    // A note new here may bring what it has seen (a restored note: the deletion
    // it comes back from).
    NoteHistory history =
        known && known->history ? *known->history : now.history.value_or(NoteHistory{});
    // A note from a file without histories starts from an empty one: being
    // read and saved again is no change of this computer.
    bool changed = !known;
    // This program never changes a newer one's members: the last version
    // known has them as they are.
    if (known)
        now.otherMembers = known->otherMembers;
    // Above every count seen on the note too: a change made after seeing
    // another's is later by the fixed order as well.
    qint64 highest = lastCount;
    for (const auto& [who, count] : history.versions)
        highest = std::max(highest, count);
    const qint64 next = highest + 1;
    for (const QString& group : groups()) {
        // The words are part of the rich text: new words are a new rich text too.
        // Rich text first made from unchanged words (a file written without it)
        // is no change: it shows what was there.
        const bool differs =
            !known || (group == rtfdGroup
                           ? known->text != now.text || (known->rtfd && known->rtfd != now.rtfd)
                           : !sameGroup(*known, now, group));
        if (differs && known) {
            history.changes[group] = Dot{computer, next};
            changed = true;
        }
    }
    if (!changed) {
        now.history = known->history ? known->history : std::optional(history);
        return now;
    }
    history.versions[computer] = next;
    now.history = std::move(history);
    return now;
}

QByteArray canonical(const VersionVector& versions)
{
    QByteArray out;
    for (const auto& [computer, count] : versions)
        out += computer.toUtf8() + ':' + QByteArray::number(count) + ';';
    return out;
}

QUuid derivedId(const QUuid& id, const QByteArray& version)
{
    return QUuid::createUuidV5(id, version);
}

QString newComputerId()
{
    const quint64 value = QRandomGenerator::system()->generate64();
    return QString::number(value, 16).rightJustified(16, u'0');
}

} // namespace notehistory
