// Writing the store file: keys in ascending order, four spaces of indent.
#include "storejson.h"
#include "storejson_p.h"

#include <QDateTime>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace storejson {

namespace {

using namespace detail;

// Written by hand rather than through QJsonDocument: it avoids building a
// second copy of every rich text in a JSON tree, and it lets strings holding
// lone surrogates survive as \u escapes instead of turning into U+FFFD.
class Writer
{
public:
    // The size is only a hint: a low estimate costs a reallocation, never a wrong or cut output.
    explicit Writer(qsizetype reserve) { m_out.reserve(reserve); }

    // Moves the buffer out, so this is the last call on a writer.
    QByteArray take() { return std::move(m_out); }

    // No escaping happens here. The text must already be valid at this point of the JSON, as
    // punctuation, digits or a finished value.
    void raw(std::string_view s) { m_out.append(s.data(), qsizetype(s.size())); }
    void indent(int level) { m_out.append(qsizetype(level) * 4, ' '); }

    // The comma goes out before a member rather than after it, so the last member leaves no
    // trailing comma. The name is written unescaped and must hold no quote, backslash or control
    // character.
    void key(int level, std::string_view name, bool first)
    {
        if (!first)
            raw(",\n");
        indent(level);
        m_out.append('"');
        raw(name);
        raw("\": ");
    }

    // Like key(), but the name comes from the data instead of from our code, so it goes through
    // string() and is escaped where needed.
    void otherKey(int level, const QString& name, bool first)
    {
        if (!first)
            raw(",\n");
        indent(level);
        string(name);
        raw(": ");
    }

    void integer(qint64 n)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot
        // run out of room. std::to_chars adds no terminating zero, hence the length taken from the
        // returned pointer.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
    }

    // Shortest text that reads back to the same double.
    bool number(double d)
    {
        // JSON has no form for NaN or infinity. The member's key is already in the output by now,
        // so a false must travel up until the whole output is dropped.
        if (!std::isfinite(d))
            return false;
        char buf[32];
        // Does not depend on the locale, so the decimal sign is a point everywhere. A whole number
        // gets no fraction: 12.0 becomes 12, and 0.1 stays 0.1.
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
        return true;
    }

    void boolean(bool b) { raw(b ? "true" : "false"); }

    // For text known to need no escapes, such as ids and window level names. Text a user can type
    // belongs in string().
    void ascii(const QByteArray& plain)
    {
        m_out.append('"');
        m_out.append(plain);
        m_out.append('"');
    }

    // Standard Base64 with padding, straight into the output.
    void base64(const QByteArray& bytes)
    {
        static constexpr char alphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const qsizetype n = bytes.size();
        const qsizetype at = m_out.size();
        // Every started group of three bytes takes four characters, and two more are for the
        // quotes: 4 bytes give (4 + 2) / 3 * 4 + 2 = 10. The final size is set once, and only then
        // is the pointer taken, because a resize can move the buffer.
        m_out.resize(at + (n + 2) / 3 * 4 + 2);
        char* o = m_out.data() + at;
        *o++ = '"';
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        qsizetype i = 0;
        for (; i + 3 <= n; i += 3) {
            // Three bytes form one 24-bit number, cut into four 6-bit indexes from the top: the
            // bytes of "Man" are 0x4D616E and give TWFu.
            const quint32 v = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
            *o++ = alphabet[v >> 18];
            *o++ = alphabet[(v >> 12) & 0x3f];
            *o++ = alphabet[(v >> 6) & 0x3f];
            *o++ = alphabet[v & 0x3f];
        }
        // One or two bytes are left over. The missing ones count as zero bits and are marked by
        // padding: "M" gives TQ== and "Ma" gives TWE=. Empty input skips both the loop and this
        // block, leaving just the two quotes.
        if (i < n) {
            const bool two = i + 1 < n;
            const quint32 v = quint32(in[i]) << 16 | (two ? quint32(in[i + 1]) << 8 : 0);
            *o++ = alphabet[v >> 18];
            *o++ = alphabet[(v >> 12) & 0x3f];
            *o++ = two ? alphabet[(v >> 6) & 0x3f] : '=';
            *o++ = '=';
        }
        *o = '"';
    }

    void string(const QString& s)
    {
        m_out.append('"');
        const auto* p = reinterpret_cast<const char16_t*>(s.constData());
        const char16_t* const end = p + s.size();
        while (p < end) {
            const char16_t c = *p++;
            // The branches follow the length of the UTF-8 form: one byte below 0x80, two below
            // 0x800, four for a surrogate pair, three for the rest.
            if (c < 0x80) {
                switch (c) {
                case u'"':
                    raw("\\\"");
                    break;
                case u'\\':
                    raw("\\\\");
                    break;
                case u'\n':
                    raw("\\n");
                    break;
                case u'\r':
                    raw("\\r");
                    break;
                case u'\t':
                    raw("\\t");
                    break;
                case u'\b':
                    raw("\\b");
                    break;
                case u'\f':
                    raw("\\f");
                    break;
                default:
                    if (c < 0x20)
                        escape(c);
                    else
                        m_out.append(char(c));
                }
            } else if (c < 0x800) {
                // The top five bits go into the lead byte and the low six into the second: U+00E9
                // becomes C3 A9.
                m_out.append(char(0xc0 | (c >> 6)));
                m_out.append(char(0x80 | (c & 0x3f)));
            } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                // Takes the low half as well, so the loop does not meet it again as a lone
                // surrogate. D83D DE00 joins to U+1F600 and is written F0 9F 98 80. A high half at
                // the very end of the text fails the p < end test and is escaped below.
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                m_out.append(char(0xf0 | (u >> 18)));
                m_out.append(char(0x80 | ((u >> 12) & 0x3f)));
                m_out.append(char(0x80 | ((u >> 6) & 0x3f)));
                m_out.append(char(0x80 | (u & 0x3f)));
            } else if (QChar::isSurrogate(c)) {
                escape(c); // a lone surrogate has no UTF-8 form
            } else {
                // Surrogates were handled above, so a plain three-byte character remains: U+20AC
                // becomes E2 82 AC.
                m_out.append(char(0xe0 | (c >> 12)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3f)));
                m_out.append(char(0x80 | (c & 0x3f)));
            }
        }
        m_out.append('"');
    }

private:
    // JSON wants exactly four hex digits, so leading zeros are kept and the escape is six
    // characters long whatever the value.
    void escape(char16_t c)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        const char buf[6] = {
            '\\',        'u', hex[(c >> 12) & 0xf], hex[(c >> 8) & 0xf], hex[(c >> 4) & 0xf],
            hex[c & 0xf]};
        raw(std::string_view(buf, 6));
    }

    QByteArray m_out;
};

// {"a": 1, "b": 2} on one line, keys in ascending order.
void writeCounts(Writer& out, const VersionVector& counts)
{
    out.raw("{");
    bool first = true;
    for (const auto& [computer, count] : counts) {
        if (!first)
            out.raw(", ");
        first = false;
        out.string(computer);
        out.raw(": ");
        out.integer(count);
    }
    out.raw("}");
}

// Each dot becomes an object of a single entry, written by way of a one-entry VersionVector:
// [{"a": 3}, {"b": 1}]. An empty list gives [].
void writeDots(Writer& out, const std::vector<Dot>& dots)
{
    out.raw("[");
    bool first = true;
    for (const Dot& dot : dots) {
        out.raw(first ? "" : ", ");
        first = false;
        writeCounts(out, VersionVector{{dot.computer, dot.count}});
    }
    out.raw("]");
}

// The keys are put in ascending order by hand here: beside, changes, setAside, versions. No
// MemberWriter checks or merges them, so a new key has to be placed where its name sorts. The
// level is that of the line holding the opening brace, and the closing brace returns to it.
void writeHistory(Writer& out, int level, const NoteHistory& history)
{
    out.raw("{\n");
    if (history.besideOf) {
        out.key(level + 1, "beside", true);
        out.raw("{\"id\": ");
        out.ascii(history.besideOf->toByteArray(QUuid::WithoutBraces).toUpper());
        out.raw(", \"versions\": ");
        writeCounts(out, history.besideFrom);
        out.raw("}");
    }
    // This is the first member only when "beside" was left out, and a wrong flag would lose or add
    // a comma.
    out.key(level + 1, "changes", !history.besideOf);
    out.raw("{");
    bool first = true;
    for (const auto& [group, dot] : history.changes) {
        // The line break comes with the first entry, so a history without changes stays {} on one
        // line. The closing indent after the loop depends on the same flag.
        out.raw(first ? "\n" : ",\n");
        first = false;
        out.indent(level + 2);
        out.string(group);
        out.raw(": ");
        writeCounts(out, VersionVector{{dot.computer, dot.count}});
    }
    if (!first) {
        out.raw("\n");
        out.indent(level + 1);
    }
    out.raw("}");
    if (!history.setAside.empty()) {
        out.key(level + 1, "setAside", false);
        writeDots(out, history.setAside);
    }
    out.key(level + 1, "versions", false);
    writeCounts(out, history.versions);
    out.raw("\n");
    out.indent(level);
    out.raw("}");
}

// Writes members in ascending key order, a newer program's members among ours
// where their names fall.
class MemberWriter
{
public:
    // Keeps references to the writer and to the other members, so both must outlive this object.
    // The merge walks the others once, from the smallest name, and does not go back.
    MemberWriter(Writer& out, int level, const OtherMembers& others)
        : m_out(out)
        , m_level(level)
        , m_others(others)
        , m_next(others.begin())
    {}

    // Names of ours come in ascending order.
    void key(std::string_view name)
    {
        const QString ours = QString::fromLatin1(name);
        // Everything that sorts before our name must go out first. With another program's "origin"
        // in the file, key("version") writes "origin" after "notes" and before "version". Calling
        // key() out of order would break the ascending order of the result.
        othersBefore(ours);
        if (m_next != m_others.end() && m_next->first == ours)
            ++m_next; // ours now: the older text goes
        m_out.key(m_level, name, m_first);
        m_first = false;
    }

    // Needed after the last key(): others whose names sort behind it are written only here and
    // would otherwise be dropped from the file.
    void finish() { othersBefore(std::nullopt); }

private:
    void othersBefore(const std::optional<QString>& name)
    {
        // The comparison is strict, so a member with the very name of ours stays at m_next, where
        // key() skips it; otherwise the object would hold the same key twice. Without a name there
        // is no bound and the rest is written.
        for (; m_next != m_others.end() && (!name || m_next->first < *name); ++m_next) {
            m_out.otherKey(m_level, m_next->first, m_first);
            m_first = false;
            // The value is kept as JSON text and copied as it stands, without being parsed or
            // indented anew.
            m_out.raw(
                std::string_view(m_next->second.constData(), std::size_t(m_next->second.size())));
        }
    }

    Writer& m_out;
    const int m_level;
    const OtherMembers& m_others;
    OtherMembers::const_iterator m_next;
    bool m_first = true;
};

// Key order is kept by hand: done, due, repeat, snoozedUntil, zone. States that are the default
// (not done, no repeat, not snoozed) are left out, so an absent key stands for them.
void writeReminder(Writer& out, int level, const Reminder& reminder)
{
    bool first = true;
    auto key = [&](std::string_view name) {
        out.key(level + 1, name, first);
        first = false;
    };
    out.raw("{\n");
    if (reminder.done) {
        key("done");
        out.boolean(true);
    }
    key("due");
    // A wall-clock time without an offset, such as 2030-03-09T08:30:00; the zone it belongs to is
    // a member of its own below.
    out.string(reminder.date.toString(u"yyyy-MM-dd") + u'T' + reminder.time.toString(u"HH:mm:ss"));
    if (reminder.repeat != Repeat::Never) {
        key("repeat");
        // The last branch takes whatever is neither daily nor weekdays, so a new Repeat value
        // needs its own branch here or it is written as weekly.
        out.string(reminder.repeat == Repeat::Daily      ? QStringLiteral("daily")
                   : reminder.repeat == Repeat::Weekdays ? QStringLiteral("weekdays")
                                                         : QStringLiteral("weekly"));
    }
    if (reminder.snoozedUntil) {
        key("snoozedUntil");
        // Unlike "due", this is a fixed instant in UTC. The format string writes no zone, so the Z
        // is added by hand: 0 becomes 1970-01-01T00:00:00Z.
        out.string(QDateTime::fromSecsSinceEpoch(*reminder.snoozedUntil, QTimeZone::utc())
                       .toString(u"yyyy-MM-ddTHH:mm:ss") +
                   u'Z');
    }
    key("zone");
    out.string(QString::fromUtf8(reminder.zone));
    out.raw("\n");
    out.indent(level);
    out.raw("}");
}

// Guards the dereferences in sameMember() and writeMember(), which may be called only for a member
// held. The default covers the plain fields, which are written in every note. A new optional
// member needs a case here, or an empty optional would be dereferenced.
bool hasMember(const NoteData& note, NoteMember member)
{
    switch (member) {
    case NoteMember::AllWorkspaces:
        return note.allWorkspaces.has_value();
    case NoteMember::TextLocked:
        return note.textLocked.has_value();
    case NoteMember::WindowLevel:
        return note.windowLevel.has_value();
    case NoteMember::Collapsed:
        return note.collapsed.has_value();
    case NoteMember::ExpandedHeight:
        return note.expandedHeight.has_value();
    case NoteMember::History:
        return note.history.has_value();
    case NoteMember::Reminder:
        return note.reminder.has_value();
    case NoteMember::Rtfd:
        return note.rtfd.has_value();
    case NoteMember::Translucent:
        return note.translucent.has_value();
    default:
        return true;
    }
}

// Doubles by their bits: 0.0 and -0.0 are written differently.
bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Shared bytes cannot change while both hold them: megabytes of a picture
    // need not be read.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Both notes hold the member. No default: a member added to the table does
// not build until it is compared here, so a change to it is never taken for
// no change.
bool sameMember(const NoteData& a, const NoteData& b, NoteMember member)
{
    switch (member) {
    case NoteMember::AllWorkspaces:
        return *a.allWorkspaces == *b.allWorkspaces;
    case NoteMember::Collapsed:
        return *a.collapsed == *b.collapsed;
    case NoteMember::ColorIndex:
        return a.colorIndex == b.colorIndex;
    case NoteMember::ExpandedHeight:
        return sameNumber(*a.expandedHeight, *b.expandedHeight);
    case NoteMember::FontName:
        return a.fontName == b.fontName;
    case NoteMember::FontSize:
        return sameNumber(a.fontSize, b.fontSize);
    case NoteMember::H:
        return sameNumber(a.h, b.h);
    case NoteMember::History:
        return *a.history == *b.history;
    case NoteMember::Id:
        return a.id == b.id;
    case NoteMember::Reminder:
        return *a.reminder == *b.reminder;
    case NoteMember::Rtfd:
        return sameBytes(*a.rtfd, *b.rtfd);
    case NoteMember::Text:
        return a.text == b.text;
    case NoteMember::TextLocked:
        return *a.textLocked == *b.textLocked;
    case NoteMember::Translucent:
        return *a.translucent == *b.translucent;
    case NoteMember::W:
        return sameNumber(a.w, b.w);
    case NoteMember::WindowLevel:
        return *a.windowLevel == *b.windowLevel;
    case NoteMember::X:
        return sameNumber(a.x, b.x);
    case NoteMember::Y:
        return sameNumber(a.y, b.y);
    }
    // Reached only with a value outside the enumeration. Answering "different" at worst has a note
    // encoded again, while "same" could hide a change.
    return false;
}

// False for a number JSON cannot hold.
bool writeMember(Writer& out, int level, const NoteData& note, NoteMember member)
{
    switch (member) {
    case NoteMember::AllWorkspaces:
        out.boolean(*note.allWorkspaces);
        return true;
    case NoteMember::TextLocked:
        out.boolean(*note.textLocked);
        return true;
    case NoteMember::WindowLevel: {
        const std::string_view name = windowLevelName(*note.windowLevel);
        out.ascii(QByteArray(name.data(), qsizetype(name.size())));
        return true;
    }
    case NoteMember::Collapsed:
        out.boolean(*note.collapsed);
        return true;
    case NoteMember::ColorIndex:
        out.integer(note.colorIndex);
        return true;
    case NoteMember::ExpandedHeight:
        // The result of number() is handed on, here and for the other doubles, since it is what
        // makes encoding give up on a non-finite value.
        return out.number(*note.expandedHeight);
    case NoteMember::FontName:
        out.string(note.fontName);
        return true;
    case NoteMember::FontSize:
        return out.number(note.fontSize);
    case NoteMember::H:
        return out.number(note.h);
    case NoteMember::History:
        // The nested writers get the level of the member's own line, so that their closing brace
        // lines up with the key.
        writeHistory(out, level, *note.history);
        return true;
    case NoteMember::Id:
        out.ascii(note.id.toByteArray(QUuid::WithoutBraces).toUpper());
        return true;
    case NoteMember::Reminder:
        writeReminder(out, level, *note.reminder);
        return true;
    case NoteMember::Rtfd:
        out.base64(*note.rtfd);
        return true;
    case NoteMember::Text:
        out.string(note.text);
        return true;
    case NoteMember::Translucent:
        out.boolean(*note.translucent);
        return true;
    case NoteMember::W:
        return out.number(note.w);
    case NoteMember::X:
        return out.number(note.x);
    case NoteMember::Y:
        return out.number(note.y);
    }
    return false;
}

// The order of the noteMembers table is the order of the keys in the file. It has to be ascending,
// because MemberWriter merges the other members on that assumption.
bool writeNote(Writer& out, const NoteData& note)
{
    // The file's members are at level 1, the notes in the array at 2 and their members at 3, which
    // is twelve spaces.
    constexpr int level = 3;
    MemberWriter members(out, level, note.otherMembers);
    for (const NoteMemberName& m : noteMembers) {
        if (!hasMember(note, m.member))
            continue;
        members.key(m.name);
        // The key is already out when this fails, so the buffer then holds half a member and must
        // not be used.
        if (!writeMember(out, level, note, m.member))
            return false;
    }
    members.finish();
    return true;
}

// A note as an element of the notes array, braces and indent included.
bool writeNoteObject(Writer& out, const NoteData& note)
{
    // Neither a comma nor a line break follows the closing brace. The caller puts them between
    // notes, which lets encode() and assemble() join the same objects alike.
    out.indent(2);
    out.raw("{\n");
    if (!writeNote(out, note))
        return false;
    out.raw("\n");
    out.indent(2);
    out.raw("}");
    return true;
}

// Expects at least one tombstone: an empty list would come out as brackets around a blank line.
// writeFile() leaves the member out in that case.
void writeDeleted(Writer& out, const std::vector<Tombstone>& tombstones)
{
    out.raw("[\n");
    bool first = true;
    for (const Tombstone& stone : tombstones) {
        if (!first)
            out.raw(",\n");
        first = false;
        out.indent(2);
        out.raw("{\n");
        out.key(3, "at", true);
        out.integer(stone.deletedAtMs);
        out.key(3, "id", false);
        out.ascii(stone.id.toByteArray(QUuid::WithoutBraces).toUpper());
        if (!stone.setAside.empty()) {
            out.key(3, "setAside", false);
            writeDots(out, stone.setAside);
        }
        out.key(3, "versions", false);
        writeCounts(out, stone.versions);
        out.raw("\n");
        out.indent(2);
        out.raw("}");
    }
    out.raw("\n");
    out.indent(1);
    out.raw("]");
}

// The file around its notes: "deleted" (only when there are tombstones),
// "notes", "version", and a newer program's members where their names fall.
template<typename WriteNotes>
bool writeFile(Writer& out, qint64 version, const std::vector<Tombstone>& tombstones,
               const OtherMembers& others, qsizetype noteCount, WriteNotes&& writeNotes)
{
    // encode() and assemble() both come through here and differ only in how writeNotes fills the
    // array, which keeps their results identical byte for byte.
    out.raw("{\n");
    MemberWriter members(out, 1, others);
    if (!tombstones.empty()) {
        members.key("deleted");
        writeDeleted(out, tombstones);
    }
    members.key("notes");
    // The count must agree with what writeNotes puts out: at 0 it is not called at all and the
    // array stays [] on one line.
    if (noteCount == 0) {
        out.raw("[]");
    } else {
        out.raw("[\n");
        if (!writeNotes())
            return false;
        out.raw("\n");
        out.indent(1);
        out.raw("]");
    }
    members.key("version");
    out.integer(version);
    members.finish();
    out.raw("\n}\n");
    return true;
}

} // namespace

std::optional<QByteArray> encode(const StoreFile& file)
{
    // A rough size to spare reallocations while large notes are written. The Base64 share is
    // exact, while text is taken at two bytes per UTF-16 unit, so text of mostly three-byte
    // characters can outgrow it.
    qsizetype estimate = 64;
    for (const NoteData& note : file.notes) {
        estimate += 400 + note.text.size() * 2 + note.fontName.size();
        if (note.rtfd)
            estimate += (note.rtfd->size() + 2) / 3 * 4;
    }
    estimate += qsizetype(file.tombstones.size()) * 160;
    Writer out(estimate);
    const bool written = writeFile(out, file.version, file.tombstones, file.otherMembers,
                                   qsizetype(file.notes.size()), [&] {
                                       bool first = true;
                                       for (const NoteData& note : file.notes) {
                                           if (!first)
                                               out.raw(",\n");
                                           first = false;
                                           if (!writeNoteObject(out, note))
                                               return false;
                                       }
                                       return true;
                                   });
    // One value that cannot be written voids the whole file; the part already in the buffer is
    // thrown away with the writer.
    if (!written)
        return std::nullopt;
    return out.take();
}

std::optional<QByteArray> encodeNote(const NoteData& note)
{
    qsizetype estimate = 400 + note.text.size() * 2 + note.fontName.size();
    if (note.rtfd)
        estimate += (note.rtfd->size() + 2) / 3 * 4;
    Writer out(estimate);
    // Goes through the same function as encode(), so the object can be stored and later passed to
    // assemble() without any change.
    if (!writeNoteObject(out, note))
        return std::nullopt;
    return out.take();
}

bool encodesSame(const NoteData& a, const NoteData& b)
{
    // Walks the same table with the same hasMember() test as writeNote(), so what is compared is
    // what would be written.
    for (const NoteMemberName& m : noteMembers) {
        const bool held = hasMember(a, m.member);
        // A member held by one note only is a difference in itself. The order of the tests
        // matters: sameMember() is reached only when both notes hold the member.
        if (held != hasMember(b, m.member) || (held && !sameMember(a, b, m.member)))
            return false;
    }
    return a.otherMembers == b.otherMembers;
}

// The objects must be results of encodeNote(): they are copied in unchecked, in the order given.
QByteArray assemble(qint64 version, const std::vector<QByteArray>& notes,
                    const std::vector<Tombstone>& tombstones, const OtherMembers& otherMembers)
{
    qsizetype size = 64 + qsizetype(tombstones.size()) * 160;
    for (const QByteArray& note : notes)
        size += note.size() + 2;
    // A UTF-16 unit takes at most three bytes in UTF-8 when not escaped. The 12 covers indent,
    // quotes, colon and separator, which come to 10. Escaped names may need more, and the buffer
    // then grows.
    for (const auto& [name, value] : otherMembers)
        size += name.size() * 3 + value.size() + 12;
    Writer out(size);
    // The result can be ignored: writeFile() fails only when its callback does, and this one
    // returns true in every case.
    writeFile(out, version, tombstones, otherMembers, qsizetype(notes.size()), [&] {
        bool first = true;
        for (const QByteArray& note : notes) {
            if (!first)
                out.raw(",\n");
            first = false;
            out.raw(std::string_view(note.constData(), std::size_t(note.size())));
        }
        return true;
    });
    return out.take();
}

} // namespace storejson
