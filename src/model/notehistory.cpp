#include "notehistory.h"

#include <QRandomGenerator>

#include <algorithm>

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

const std::vector<QString>& groups()
{
    static const std::vector<QString> all{
        textGroup,        rtfdGroup,     frameGroup,      colorGroup, fontGroup,
        translucentGroup, reminderGroup, workspacesGroup, levelGroup, lockGroup};
    return all;
}

bool sameGroup(const NoteData& a, const NoteData& b, const QString& group)
{
    if (group == textGroup)
        return a.text == b.text;
    if (group == rtfdGroup)
        return a.rtfd == b.rtfd;
    if (group == frameGroup)
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.collapsed == b.collapsed &&
               a.expandedHeight == b.expandedHeight;
    if (group == colorGroup)
        return a.colorIndex == b.colorIndex;
    if (group == fontGroup)
        return a.fontName == b.fontName && a.fontSize == b.fontSize;
    if (group == translucentGroup)
        return a.translucent == b.translucent;
    if (group == reminderGroup)
        return a.reminder == b.reminder;
    if (group == workspacesGroup)
        return a.allWorkspaces == b.allWorkspaces;
    if (group == levelGroup)
        return a.windowLevel == b.windowLevel;
    if (group == lockGroup)
        return a.textLocked == b.textLocked;
    return true;
}

bool groupLess(const NoteData& a, const NoteData& b, const QString& group)
{
    const auto optionalLess = [](const auto& x, const auto& y) {
        return x.has_value() != y.has_value() ? !x.has_value() : (x && *x < *y);
    };
    if (group == textGroup)
        return a.text < b.text;
    if (group == rtfdGroup)
        return optionalLess(a.rtfd, b.rtfd);
    if (group == frameGroup) {
        if (std::tie(a.x, a.y, a.w, a.h) != std::tie(b.x, b.y, b.w, b.h))
            return std::tie(a.x, a.y, a.w, a.h) < std::tie(b.x, b.y, b.w, b.h);
        if (a.collapsed != b.collapsed)
            return optionalLess(a.collapsed, b.collapsed);
        return optionalLess(a.expandedHeight, b.expandedHeight);
    }
    if (group == colorGroup)
        return a.colorIndex < b.colorIndex;
    if (group == fontGroup)
        return std::tie(a.fontName, a.fontSize) < std::tie(b.fontName, b.fontSize);
    if (group == translucentGroup)
        return optionalLess(a.translucent, b.translucent);
    if (group == reminderGroup) {
        // Any fixed order will do; a finished one goes last so that it wins a tie.
        const auto key = [](const Reminder& r) {
            return std::tuple(r.done, r.date, r.time, r.zone, int(r.repeat),
                              r.snoozedUntil.value_or(-1));
        };
        if (a.reminder.has_value() != b.reminder.has_value())
            return !a.reminder.has_value();
        return a.reminder && key(*a.reminder) < key(*b.reminder);
    }
    if (group == workspacesGroup)
        return optionalLess(a.allWorkspaces, b.allWorkspaces);
    if (group == levelGroup)
        return optionalLess(a.windowLevel, b.windowLevel);
    if (group == lockGroup)
        return optionalLess(a.textLocked, b.textLocked);
    return false;
}

void takeGroup(NoteData& to, const NoteData& from, const QString& group)
{
    if (group == textGroup) {
        to.text = from.text;
    } else if (group == rtfdGroup) {
        to.rtfd = from.rtfd;
    } else if (group == frameGroup) {
        to.x = from.x;
        to.y = from.y;
        to.w = from.w;
        to.h = from.h;
        to.collapsed = from.collapsed;
        to.expandedHeight = from.expandedHeight;
    } else if (group == colorGroup) {
        to.colorIndex = from.colorIndex;
    } else if (group == fontGroup) {
        to.fontName = from.fontName;
        to.fontSize = from.fontSize;
    } else if (group == translucentGroup) {
        to.translucent = from.translucent;
    } else if (group == reminderGroup) {
        to.reminder = from.reminder;
    } else if (group == workspacesGroup) {
        to.allWorkspaces = from.allWorkspaces;
    } else if (group == levelGroup) {
        to.windowLevel = from.windowLevel;
    } else if (group == lockGroup) {
        to.textLocked = from.textLocked;
    }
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
