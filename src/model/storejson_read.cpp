// Reading the store file: strict JSON straight into the records, without a
// document tree, so that the rich text of a large store is decoded from the
// file's bytes in one pass. Any fault makes the whole read fail.
#include "jsonreader.h"
#include "storejson.h"
#include "storejson_p.h"

#include <QDateTime>
#include <QLatin1StringView>
#include <QSet>

#include <algorithm>

namespace storejson {

namespace {

using namespace detail;
using strictjson::Number;
using strictjson::parseUuid;
using strictjson::toDouble;
using strictjson::toInteger;

// A binary search, so it works only while noteMembers stays sorted by character code: "text"
// before "textLocked", "w" before "windowLevel". An empty result tells note() to keep the member
// as raw text.
std::optional<NoteMember> noteMemberNamed(const QString& name)
{
    const auto at =
        std::lower_bound(noteMembers.begin(), noteMembers.end(), name,
                         [](const NoteMemberName& m, const QString& n) {
                             return QLatin1StringView(m.name.data(), qsizetype(m.name.size())) < n;
                         });
    // lower_bound gives the first name that is not less than the one sought, which need not be
    // equal to it: "color" lands on "colorIndex" and must be turned away here.
    if (at == noteMembers.end() ||
        QLatin1StringView(at->name.data(), qsizetype(at->name.size())) != name)
        return std::nullopt;
    return at->member;
}

// A note whose id an earlier note of the file already has would be taken for
// that note and lost at the next merge: it gets an id of its own, derived
// from the first's, so that every computer reading the file gives it the same.
void giveDuplicatesTheirOwnIds(std::vector<NoteData>& notes)
{
    // All ids are collected before any is changed, so that a derived id cannot match the id of a
    // note further down the list.
    QSet<QUuid> all;
    for (const NoteData& note : notes)
        all.insert(note.id);
    // The set is smaller than the list only when an id repeats. Without repeats the notes are left
    // as they are.
    if (qsizetype(all.size()) == qsizetype(notes.size()))
        return;
    QSet<QUuid> seen;
    for (NoteData& note : notes) {
        if (seen.contains(note.id)) {
            const QUuid first = note.id;
            // Each try hashes the first id with the next number, not the id tried before. With
            // three notes of id A, the second becomes "copy 2" of A; the third finds "copy 2"
            // taken and becomes "copy 3". The result depends only on the ids and their order in
            // the file.
            for (int n = 2; all.contains(note.id); ++n)
                note.id = QUuid::createUuidV5(first, QStringLiteral("copy %1").arg(n));
            // Without this the third note of the same id would be given the second one's new id.
            all.insert(note.id);
        }
        seen.insert(note.id);
    }
}

// Each reading method takes one value at the current position and fills a field of the record. A
// false result travels up through the lambdas to file(), which then returns nothing. Strict
// methods return false for a value of the wrong kind; lenient ones consume such a value, leave the
// field empty and return true, so they fail only on broken JSON.
class StoreReader : strictjson::JsonReader
{
public:
    using JsonReader::JsonReader;

    std::optional<StoreFile> file()
    {
        StoreFile file;
        bool haveVersion = false;
        bool haveNotes = false;
        const bool ok = object([&](const QString& key) {
            if (key == u"version") {
                Number n;
                if (!number(n))
                    return false;
                const auto version = toInteger(n);
                if (!version)
                    return false;
                // Set only after the number has converted to an integer; a version that does not
                // convert refuses the file.
                file.version = *version;
                haveVersion = true;
                return true;
            }
            if (key == u"deleted")
                return tombstones(file.tombstones);
            if (key == u"notes") {
                // Should the key come up again, the later array replaces the earlier one instead
                // of adding to it.
                file.notes.clear();
                haveNotes = true;
                return array([&] {
                    NoteData note;
                    // The local variable hides the method of the same name, hence this->.
                    if (!this->note(note))
                        return false;
                    file.notes.push_back(std::move(note));
                    return true;
                });
            }
            // An unknown member of the file is kept as its JSON text, which lets the writer put it
            // back.
            return rawValue(file.otherMembers[key]);
        });
        // atEnd() turns away text after the closing brace. "version" and "notes" must both have
        // been read, while "deleted" may be missing.
        if (!ok || !atEnd() || !haveVersion || !haveNotes)
            return std::nullopt;
        // This needs the ids of all notes, so it has to wait until the whole array is read.
        giveDuplicatesTheirOwnIds(file.notes);
        return file;
    }

private:
    bool note(NoteData& note)
    {
        // One bit for each known member met so far. A repeated member sets the same bit again, and
        // an unknown one sets none.
        unsigned seen = 0;
        const bool ok = object([&](const QString& key) {
            const std::optional<NoteMember> member = noteMemberNamed(key);
            // A member of a newer program's: kept as its JSON text.
            if (!member)
                return rawValue(note.otherMembers[key]);
            seen |= bitOf(*member);
            return noteMember(note, *member);
        });
        // Every required bit must be set. A note without "x", for example, fails here and takes
        // the whole file with it.
        return ok && (seen & requiredMembers()) == requiredMembers();
    }

    bool noteMember(NoteData& note, NoteMember member)
    {
        switch (member) {
        case NoteMember::Id:
            return idValue(note.id);
        case NoteMember::Text:
            return string(note.text);
        case NoteMember::FontName:
            return string(note.fontName);
        case NoteMember::X:
            return real(note.x);
        case NoteMember::Y:
            return real(note.y);
        case NoteMember::W:
            return real(note.w);
        case NoteMember::H:
            return real(note.h);
        case NoteMember::FontSize:
            return real(note.fontSize);
        case NoteMember::ColorIndex:
            return integer(note.colorIndex);
        case NoteMember::Rtfd:
            // A null and a missing member both end as an empty field. Text that base64() cannot
            // decode is a fault of the file.
            note.rtfd.reset();
            if (literal("null"))
                return true;
            note.rtfd = base64();
            return note.rtfd.has_value();
        case NoteMember::Translucent:
            return optionalBool(note.translucent);
        case NoteMember::Collapsed:
            return optionalBool(note.collapsed);
        case NoteMember::ExpandedHeight:
            return optionalReal(note.expandedHeight);
        // What this program adds beside the stored form is read leniently: a
        // value of another shape (a newer program's) is dropped, never the file.
        case NoteMember::History:
            return history(note.history);
        case NoteMember::AllWorkspaces:
            return lenientBool(note.allWorkspaces);
        case NoteMember::TextLocked:
            return lenientBool(note.textLocked);
        case NoteMember::WindowLevel:
            return windowLevel(note.windowLevel);
        case NoteMember::Reminder: {
            // The value is first taken as raw text, which moves this reader past it whatever it
            // holds. A second reader then parses that text, so a failure halfway through a
            // reminder cannot leave this reader in the middle of the value. A reminder that is
            // refused is dropped and the note is kept.
            QByteArray raw;
            if (!rawValue(raw))
                return false;
            StoreReader own(raw);
            if (!own.reminder(note.reminder) || !own.atEnd())
                note.reminder.reset();
            return true;
        }
        }
        // Every enumerator returns inside the switch, so this is reached only by a value outside
        // the enum.
        return false;
    }

    bool idValue(QUuid& field)
    {
        QString text;
        if (!string(text))
            return false;
        const auto id = parseUuid(text);
        if (!id)
            return false;
        // The field is written only once the text has parsed as a UUID, so a failure leaves it
        // untouched.
        field = *id;
        return true;
    }

    bool integer(qint64& field)
    {
        Number n;
        if (!number(n))
            return false;
        const auto i = toInteger(n);
        if (!i)
            return false;
        field = *i;
        return true;
    }

    // Null stands for no value and succeeds. Anything else must be a number that converts to a
    // double, or the file is refused.
    bool optionalReal(std::optional<double>& field)
    {
        field.reset();
        if (literal("null"))
            return true;
        Number n;
        if (!number(n))
            return false;
        field = toDouble(n);
        return field.has_value();
    }

    bool windowLevel(std::optional<WindowLevel>& field)
    {
        field.reset();
        // A value that is not a string is skipped and the level stays unset.
        if (!startsWith('"'))
            return skipValue();
        QString name;
        if (!string(name))
            return false;
        // The names come from windowLevelName(), so reading and writing cannot drift apart. A name
        // that matches none of them, such as "floating", leaves the field empty and still returns
        // true.
        for (const WindowLevel level :
             {WindowLevel::Normal, WindowLevel::Above, WindowLevel::Below}) {
            const std::string_view known = windowLevelName(level);
            if (name == QLatin1StringView(known.data(), qsizetype(known.size())))
                field = level;
        }
        return true;
    }

    bool real(double& field)
    {
        Number n;
        if (!number(n))
            return false;
        const auto d = toDouble(n);
        if (!d)
            return false;
        field = *d;
        return true;
    }

    // Null has no case of its own: like a number or an object it goes to skipValue() and leaves
    // the field empty.
    bool lenientBool(std::optional<bool>& field)
    {
        field.reset();
        if (literal("true"))
            field = true;
        else if (literal("false"))
            field = false;
        else
            return skipValue();
        return true;
    }

    // Unlike lenientBool(), a value other than null, true or false returns false here, so a 1 in
    // place of true refuses the file.
    bool optionalBool(std::optional<bool>& field)
    {
        field.reset();
        if (literal("null"))
            return true;
        if (literal("true"))
            field = true;
        else if (literal("false"))
            field = false;
        return field.has_value();
    }

    // {"done": bool, "due": "2026-03-29T09:00:00", "repeat": "daily"|"weekdays"|
    // "weekly", "snoozedUntil": "2026-03-29T07:10:00Z", "zone": "Europe/Berlin"};
    // due and zone required. False for anything else.
    bool reminder(std::optional<Reminder>& out)
    {
        out.reset();
        if (literal("null"))
            return true;
        // Filled apart from out, which stays empty unless the whole reminder turns out to be
        // valid.
        Reminder r;
        bool haveDue = false;
        bool haveZone = false;
        const bool ok = object([&](const QString& key) {
            QString text;
            if (key == u"done") {
                // "false" is tried only when "true" did not match, so r.done is already false by
                // then.
                r.done = literal("true");
                return r.done || literal("false");
            }
            if (key == u"due") {
                if (!string(text))
                    return false;
                // A wall-clock time: no offset, no "Z".
                r.date = QDate::fromString(text.left(10), u"yyyy-MM-dd");
                // For "2026-03-29T09:00:00" the first 10 characters are the date and those from 11
                // on are the time. The length test below comes before at(10), which keeps that
                // access in range for a short text. A trailing "Z" makes 20 characters and is
                // refused.
                r.time = QTime::fromString(text.mid(11), u"HH:mm:ss");
                if (text.size() != 19 || text.at(10) != u'T' || !r.date.isValid() ||
                    !r.time.isValid())
                    return false;
                haveDue = true;
                return true;
            }
            if (key == u"repeat") {
                if (!string(text))
                    return false;
                const auto repeat = repeatFromName(text);
                // An unknown name makes the reminder invalid; the fallback to Never only gives the
                // field a value on the way out.
                r.repeat = repeat.value_or(Repeat::Never);
                return repeat.has_value();
            }
            if (key == u"snoozedUntil") {
                if (!string(text))
                    return false;
                const QDateTime until = QDateTime::fromString(text, Qt::ISODate);
                // A moment in UTC, unlike "due": text ending in an offset such as "+02:00" is
                // refused, even though it parses.
                if (!until.isValid() || !text.endsWith(u'Z'))
                    return false;
                r.snoozedUntil = until.toSecsSinceEpoch();
                return true;
            }
            if (key == u"zone") {
                haveZone = string(text);
                // Kept as UTF-8 bytes, with no check of the name here.
                r.zone = text.toUtf8();
                return haveZone;
            }
            // An unknown member of a reminder is passed over and not kept, unlike those of a note
            // or of the file.
            return skipValue();
        });
        if (!ok || !haveDue || !haveZone)
            return false;
        out = std::move(r);
        return true;
    }

    // The comparison is exact, so "Daily" gives an empty result. That differs from Never, which is
    // a valid answer.
    static std::optional<Repeat> repeatFromName(const QString& name)
    {
        if (name == u"never")
            return Repeat::Never;
        if (name == u"daily")
            return Repeat::Daily;
        if (name == u"weekdays")
            return Repeat::Weekdays;
        if (name == u"weekly")
            return Repeat::Weekly;
        return std::nullopt;
    }

    // The members this program adds beside the stored form are read leniently:
    // a history or a tombstone of another shape is dropped, never the file.
    // A JSON fault is still a fault of the whole file.

    // Each reader below returns false only for bad JSON and clears `valid`
    // for a value of another shape.

    bool wrongShape(bool& valid)
    {
        valid = false;
        return skipValue();
    }

    bool integerValue(std::optional<qint64>& out, bool& valid)
    {
        out.reset();
        if (!startsWithNumber())
            return wrongShape(valid);
        Number n;
        if (!number(n))
            return false;
        out = toInteger(n);
        // Joined with the old value because several readers share one flag: a good value must not
        // undo the mark of an earlier bad one. A number that does not fit a qint64 leaves out
        // empty and clears the flag.
        valid = valid && out.has_value();
        return true;
    }

    bool uuidValue(std::optional<QUuid>& out, bool& valid)
    {
        out.reset();
        if (!startsWith('"'))
            return wrongShape(valid);
        QString text;
        if (!string(text))
            return false;
        // A string that is no UUID is a wrong shape, not a JSON fault, so the result is still
        // true.
        out = parseUuid(text);
        valid = valid && out.has_value();
        return true;
    }

    // {"computer": count, ...}
    bool counts(VersionVector& out, bool& valid)
    {
        if (!startsWith('{'))
            return wrongShape(valid);
        return object([&](const QString& key) {
            std::optional<qint64> count;
            if (!integerValue(count, valid))
                return false;
            // A bad entry does not end the loop. With {"a": 3, "b": 0}, "a" is stored, "b" clears
            // the flag, and the rest is still read, leaving the reader behind the closing brace.
            if (!count || *count < 1 || key.isEmpty())
                valid = false;
            else
                out[key] = *count;
            return true;
        });
    }

    // {"computer": count}
    bool dot(Dot& out, bool& valid)
    {
        VersionVector one;
        if (!counts(one, valid))
            return false;
        // Exactly one entry makes a dot: {} and {"a": 1, "b": 2} both clear the flag. So does an
        // entry counts() refused, since it was not stored.
        if (one.size() != 1)
            valid = false;
        else
            out = Dot{one.begin()->first, one.begin()->second};
        return true;
    }

    // [{"computer": count}, …], sorted and without repeats once read.
    bool dots(std::vector<Dot>& out, bool& valid)
    {
        if (!startsWith('['))
            return wrongShape(valid);
        // Each element is added first and read in place. A refused one stays behind as an empty
        // dot, which does no harm because the callers drop the whole record once valid is false.
        const bool ok = array([&] { return dot(out.emplace_back(), valid); });
        std::sort(out.begin(), out.end());
        // std::unique removes only equal neighbours, so the sort has to come first: {"b": 2},
        // {"a": 1}, {"b": 2} ends as two dots.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return ok;
    }

    bool history(std::optional<NoteHistory>& out)
    {
        out.reset();
        if (!startsWith('{'))
            return skipValue();
        // Collected apart from out, so that one value of the wrong shape drops the whole history
        // instead of leaving half of it.
        NoteHistory read;
        bool valid = true;
        const bool ok = object([&](const QString& key) {
            if (key == u"versions")
                return counts(read.versions, valid);
            if (key == u"beside") {
                if (!startsWith('{'))
                    return wrongShape(valid);
                return object([&](const QString& member) {
                    if (member == u"versions")
                        return counts(read.besideFrom, valid);
                    if (member == u"id")
                        return uuidValue(read.besideOf, valid);
                    return skipValue();
                });
            }
            if (key == u"setAside")
                return dots(read.setAside, valid);
            if (key == u"changes") {
                if (!startsWith('{'))
                    return wrongShape(valid);
                // The entry for the group exists before its dot is read. If the dot is refused, it
                // goes away with the rest of the history.
                return object(
                    [&](const QString& group) { return dot(read.changes[group], valid); });
            }
            return skipValue();
        });
        // Empty versions: a note no computer has changed since it had none.
        if (ok && valid)
            out = std::move(read);
        // Returns ok and not valid: a history that was dropped is still a successful read.
        return ok;
    }

    bool tombstones(std::vector<Tombstone>& out)
    {
        out.clear();
        if (!startsWith('['))
            return skipValue();
        return array([&] {
            // An element that is not an object is skipped by itself, and the tombstones around it
            // are kept.
            if (!startsWith('{'))
                return skipValue();
            Tombstone stone;
            bool valid = true;
            std::optional<QUuid> id;
            const bool ok = object([&](const QString& key) {
                if (key == u"id")
                    return uuidValue(id, valid);
                if (key == u"versions")
                    return counts(stone.versions, valid);
                if (key == u"setAside")
                    return dots(stone.setAside, valid);
                if (key == u"at") {
                    std::optional<qint64> at;
                    if (!integerValue(at, valid))
                        return false;
                    // The 0 stands in only when integerValue() found no integer. The flag is then
                    // already cleared, so a tombstone with it is not stored.
                    stone.deletedAtMs = at.value_or(0);
                    return true;
                }
                return skipValue();
            });
            // An id is a must, while "versions", "setAside" and "at" may be missing. A tombstone
            // that fails this test is left out of the list.
            if (ok && valid && id) {
                stone.id = *id;
                out.push_back(std::move(stone));
            }
            return ok;
        });
    }
};

} // namespace

// A reader serves one pass over the bytes: file() reads from the start and checks that nothing is
// left over.
std::optional<StoreFile> decode(QByteArrayView bytes)
{
    return StoreReader(bytes).file();
}

} // namespace storejson
