/*
 * Turns the notes, their version number and their tombstones into JSON text and back, without
 * building a document tree. Decoding runs a cursor once over the input bytes: generic object and
 * array walkers call a lambda for each member or element, and that lambda must consume exactly one
 * value. A false from a walker or value reader travels up and ends the whole decode, whereas
 * histories and tombstones of an unexpected shape are only dropped. Encoding appends to one
 * growing buffer, with fixed members in ascending key order and four spaces for each level. A file
 * can be encoded in one go, or put together from notes encoded one at a time; both ways share the
 * same helpers, so the layout is the same.
 */
#include "storejson.h"

#include "base64.h"

#include <QByteArrayView>
#include <QLatin1StringView>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace storejson {

namespace {

// ---- reading ----

// The canonical 36-character form only; QUuid alone would also take braces.
std::optional<QUuid> parseUuid(const QString& text)
{
    // The length is tested first, so the hyphen positions below can be fixed numbers. With the
    // form fully checked here, QUuid::fromString() has nothing left to refuse, and its result is
    // returned without another test.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The hyphens of the 8-4-4-4-12 grouping: 8, then 8+1+4 = 13, then 18 and 23. At other
        // positions a hex digit of either case is accepted, though the writer uses upper case.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                     (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

// Standard Base64 with its "=" padding, nothing else (no line breaks, no URL
// alphabet, no missing padding). Qt's decoder is lenient and, for pictures
// of megabytes, many times slower.
std::optional<QByteArray> parseBase64(QByteArrayView text)
{
    return base64::decodeStrict(text);
}

// A window level's name in the file; any other name is a fault.
QByteArray windowLevelName(WindowLevel level)
{
    // There is no default label, so a compiler can warn when a level is added but not named here.
    // Until it is named, such a level would be written as "normal".
    switch (level) {
    case WindowLevel::Above:
        return QByteArrayLiteral("above");
    case WindowLevel::Below:
        return QByteArrayLiteral("below");
    case WindowLevel::Normal:
        break;
    }
    return QByteArrayLiteral("normal");
}

// Searches by way of windowLevelName(), so reading and writing cannot disagree about a spelling.
// The comparison is case-sensitive. A new level has to be added to this list too, or files holding
// its name would fail to load.
std::optional<WindowLevel> windowLevelFromName(const QString& name)
{
    for (const WindowLevel level : {WindowLevel::Normal, WindowLevel::Above, WindowLevel::Below}) {
        if (name == QLatin1StringView(windowLevelName(level)))
            return level;
    }
    return std::nullopt;
}

// The text of a JSON number, checked against the grammar.
struct Number
{
    std::string_view text;
    bool integral = false; // no fraction and no exponent
};

// Converts with std::from_chars, which does not depend on the locale, and insists that the whole
// text was used. The code after that handles only numbers whose size a double cannot hold, because
// from_chars reports too large and too small with the same error and leaves d unchanged.
std::optional<double> toDouble(const Number& n)
{
    double d = 0;
    const char* const first = n.text.data();
    const char* const last = first + n.text.size();
    const auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec == std::errc() && ptr == last)
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    if (ec != std::errc::result_out_of_range)
        return std::nullopt;
    // Out of range: too large fails, too small is zero. The decimal exponent
    // of the leading digit tells which.
    long exponent = 0;
    // For a non-zero number these two place its first significant digit: "123.4" gives
    // digitsBeforePoint 3, and "0.0012" gives leadingZeros 2. Zeros ahead of the first significant
    // digit in the whole part count for neither.
    long digitsBeforePoint = 0;
    long leadingZeros = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    const char* p = first;
    if (*p == '-')
        ++p;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenNonZero && *p == '0') {
            if (afterPoint)
                ++leadingZeros;
        } else {
            seenNonZero = true;
            if (!afterPoint)
                ++digitsBeforePoint;
        }
    }
    if (p < last) {
        ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        // Stops once the exponent has reached 100000, so a very long run of digits cannot overflow
        // the long. The exact value no longer matters by then, only its sign.
        for (; p < last && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // "1e400" gives 1 + 400 = 401 and is refused; "1e-400" gives 1 - 400 = -399 and becomes zero;
    // "0.00005e400" gives -4 + 400 = 396 and is refused. Testing the sign is enough, since numbers
    // that land here are hundreds of powers of ten away from 1.
    const long magnitude = (digitsBeforePoint > 0 ? digitsBeforePoint : -leadingZeros) + exponent;
    if (magnitude > 0)
        return std::nullopt;
    // The sign survives the rounding to zero: "-1e-400" becomes -0.0.
    return n.text.front() == '-' ? -0.0 : 0.0;
}

// Integers may be written with a zero fraction ("2.0"); anything that is not a
// whole number within 64 bits is refused.
std::optional<qint64> toInteger(const Number& n)
{
    // Plain integers are parsed as integers first, because a double has only 53 bits of precision:
    // 9007199254740993 would come back as 9007199254740992. Fractions, exponents and integers that
    // overflow go on to the double path.
    if (n.integral) {
        qint64 i = 0;
        const char* const last = n.text.data() + n.text.size();
        const auto [ptr, ec] = std::from_chars(n.text.data(), last, i);
        if (ec == std::errc() && ptr == last)
            return i;
    }
    const auto d = toDouble(n);
    // 2^63 is exactly representable; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // "1e3" passes as 1000 and "2.5" fails the trunc() test. The upper bound is exclusive because
    // converting 2^63 itself to qint64 would be undefined behaviour.
    if (!d || *d != std::trunc(*d) || *d < -limit || *d >= limit)
        return std::nullopt;
    return qint64(*d);
}

// A strict JSON reader (RFC 8259) that fills the records directly, without a
// document tree: the rich text of a large store is decoded from the file's
// bytes in one pass. Any fault makes the whole read fail.
class Reader
{
public:
    // Keeps bare pointers into the caller's bytes, so these must stay alive and unchanged while
    // the reader is in use. What ends up in the records is copied or decoded out of them.
    explicit Reader(QByteArrayView bytes)
        : m_p(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
        // A UTF-8 byte order mark, as some editors write it.
        if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xef && uchar(m_p[1]) == 0xbb &&
            uchar(m_p[2]) == 0xbf)
            m_p += 3;
    }

    // Accepts the top-level members in whatever order they come. "version" and "notes" must be
    // present and "deleted" may be missing. The version is only read as an integer; whether its
    // value is one the program can handle is not judged here.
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
                file.version = *version;
                haveVersion = true;
                return true;
            }
            if (key == u"deleted")
                return tombstones(file.tombstones);
            if (key == u"notes") {
                // A repeated "notes" key starts over instead of appending, so the last one wins,
                // as it does for a repeated "version" or "deleted".
                file.notes.clear();
                haveNotes = true;
                return array([&] {
                    NoteData note;
                    if (!this->note(note))
                        return false;
                    file.notes.push_back(std::move(note));
                    return true;
                });
            }
            // Members with other names are checked as JSON and then dropped, so an unfamiliar name
            // does not make a file unreadable.
            return skipValue();
        });
        skipSpace();
        // Apart from white space, nothing may follow the closing brace; a second document or stray
        // bytes after it fail the read.
        if (!ok || m_p != m_end || !haveVersion || !haveNotes)
            return std::nullopt;
        return file;
    }

private:
    // Fills one note and succeeds only if the nine required members were all seen. Optional
    // members may be missing or null, which mean the same: each is reset before it is read, so a
    // later null also undoes an earlier value under the same key. A wrong type in a member handled
    // here fails the whole file, except in "history".
    bool note(NoteData& note)
    {
        enum Required : unsigned
        {
            Id = 1,
            Text = 2,
            X = 4,
            Y = 8,
            W = 16,
            H = 32,
            ColorIndex = 64,
            FontName = 128,
            FontSize = 256,
            // The sum of the nine bits, 1 + 2 + 4 + ... + 256 = 511. A further required member
            // needs the next bit, 512, and All raised to 1023; files written before that member
            // existed would then no longer load.
            All = 511
        };
        unsigned seen = 0;
        // Null is no way to leave out a required number: number() refuses it, and the bit is set
        // only after a finite value has been stored.
        auto real = [&](double& field, unsigned bit) {
            Number n;
            if (!number(n))
                return false;
            const auto d = toDouble(n);
            if (!d)
                return false;
            field = *d;
            seen |= bit;
            return true;
        };
        auto optionalBool = [&](std::optional<bool>& field) {
            field.reset();
            if (literal("null"))
                return true;
            if (literal("true"))
                field = true;
            else if (literal("false"))
                field = false;
            return field.has_value();
        };
        const bool ok = object([&](const QString& key) {
            if (key == u"id") {
                QString text;
                if (!string(text))
                    return false;
                const auto id = parseUuid(text);
                if (!id)
                    return false;
                note.id = *id;
                seen |= Id;
                return true;
            }
            if (key == u"text") {
                seen |= Text;
                return string(note.text);
            }
            if (key == u"fontName") {
                seen |= FontName;
                return string(note.fontName);
            }
            if (key == u"x")
                return real(note.x, X);
            if (key == u"y")
                return real(note.y, Y);
            if (key == u"w")
                return real(note.w, W);
            if (key == u"h")
                return real(note.h, H);
            if (key == u"fontSize")
                return real(note.fontSize, FontSize);
            if (key == u"colorIndex") {
                Number n;
                if (!number(n))
                    return false;
                const auto i = toInteger(n);
                if (!i)
                    return false;
                note.colorIndex = *i;
                seen |= ColorIndex;
                return true;
            }
            if (key == u"rtfd") {
                note.rtfd.reset();
                if (literal("null"))
                    return true;
                note.rtfd = base64();
                return note.rtfd.has_value();
            }
            if (key == u"translucent")
                return optionalBool(note.translucent);
            if (key == u"collapsed")
                return optionalBool(note.collapsed);
            if (key == u"allWorkspaces")
                return optionalBool(note.allWorkspaces);
            if (key == u"textLocked")
                return optionalBool(note.textLocked);
            if (key == u"windowLevel") {
                note.windowLevel.reset();
                if (literal("null"))
                    return true;
                QString level;
                if (!string(level))
                    return false;
                // An unknown name leaves the field empty, and has_value() turns that into a
                // failure. So a level this program does not know makes the whole file unreadable,
                // rather than quietly becoming "normal".
                note.windowLevel = windowLevelFromName(level);
                return note.windowLevel.has_value();
            }
            if (key == u"expandedHeight") {
                note.expandedHeight.reset();
                if (literal("null"))
                    return true;
                Number n;
                if (!number(n))
                    return false;
                note.expandedHeight = toDouble(n);
                return note.expandedHeight.has_value();
            }
            if (key == u"history")
                return history(note.history);
            return skipValue();
        });
        return ok && seen == All;
    }

    // The members this program adds beside the stored form are read leniently:
    // a history or a tombstone of another shape is dropped, never the file.
    // A JSON fault is still a fault of the whole file.

    // Each reader below returns false only for bad JSON and clears `valid`
    // for a value of another shape.

    // Whether the next value starts with `c`.
    bool startsWith(char c)
    {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }

    // Still consumes the value, so that the cursor stands behind it and the surrounding object or
    // array can go on.
    bool wrongShape(bool& valid)
    {
        valid = false;
        return skipValue();
    }

    bool integerValue(std::optional<qint64>& out, bool& valid)
    {
        out.reset();
        skipSpace();
        // Looks at the first character to tell another kind of value from a broken number. A
        // string or an object here only clears `valid`, while "-x" begins like a number and is a
        // JSON fault. A well-formed 2.5 also only clears `valid`.
        if (m_p == m_end || (*m_p != '-' && (*m_p < '0' || *m_p > '9')))
            return wrongShape(valid);
        Number n;
        if (!number(n))
            return false;
        out = toInteger(n);
        // Combined with the old value, so that a good member read later cannot make a record valid
        // again after a bad one.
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
            // Counts start at 1 and a computer needs a name. One bad entry spoils the whole
            // record, but reading goes on to the end of the object so that the JSON behind it is
            // still checked.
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
        // Reads through counts() and then asks for exactly one entry: {"a": 3} becomes the dot a,
        // 3, while {} and {"a": 3, "b": 1} clear `valid` and leave `out` as it was.
        VersionVector one;
        if (!counts(one, valid))
            return false;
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
        // Each element is read straight into a new slot at the end of the vector. A faulty element
        // leaves an unfilled slot behind, which does no harm because the caller then discards the
        // whole record.
        const bool ok = array([&] { return dot(out.emplace_back(), valid); });
        std::sort(out.begin(), out.end());
        // std::unique only removes neighbours that are equal, so the sort has to come first.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return ok;
    }

    // Collects into a local record and hands it over only when the JSON was sound and every value
    // had the right shape. For {"versions": {"a": 0}} the count is below 1, so the note loads
    // without a history and the file is still read.
    bool history(std::optional<NoteHistory>& out)
    {
        out.reset();
        if (!startsWith('{'))
            return skipValue();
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
                return object(
                    [&](const QString& group) { return dot(read.changes[group], valid); });
            }
            return skipValue();
        });
        // Empty versions: a note no computer has changed since it had none.
        if (ok && valid)
            out = std::move(read);
        return ok;
    }

    bool tombstones(std::vector<Tombstone>& out)
    {
        out.clear();
        if (!startsWith('['))
            return skipValue();
        return array([&] {
            // Tombstones are judged one by one: an element of another shape is skipped and those
            // around it are kept.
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
                    // The 0 is only a filler: when `at` is empty, integerValue() has already
                    // cleared `valid`, and the tombstone is dropped below.
                    stone.deletedAtMs = at.value_or(0);
                    return true;
                }
                return skipValue();
            });
            // Only the id is required. A tombstone without "versions", "setAside" or "at" is kept,
            // with those fields as they were constructed.
            if (ok && valid && id) {
                stone.id = *id;
                out.push_back(std::move(stone));
            }
            return ok;
        });
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Skips white space, then takes `c` if it comes next.
    bool take(char c)
    {
        skipSpace();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // Compares only as many characters as the word has. "nullx" therefore matches here, and fails
    // when the caller next looks for a comma or a closing bracket. On a mismatch only white space
    // has been consumed, so several words can be tried in turn.
    bool literal(std::string_view word)
    {
        skipSpace();
        if (std::size_t(m_end - m_p) >= word.size() && std::string_view(m_p, word.size()) == word) {
            m_p += word.size();
            return true;
        }
        return false;
    }

    // Walks the members and calls onMember with the cursor just behind the colon. A repeated key
    // calls it again; what that means is left to the callback. After a comma the loop asks for
    // another key, so the trailing comma in {"a": 1,} is a fault. A failure returns without
    // lowering m_depth, which is fine because the whole read ends with it.
    template<typename OnMember>
    bool object(OnMember&& onMember)
    {
        if (!take('{') || !enter())
            return false;
        if (take('}'))
            return leave();
        QString key;
        do {
            if (!string(key) || !take(':') || !onMember(key))
                return false;
        } while (take(','));
        return take('}') && leave();
    }

    // The same pattern as object(): an empty array is handled before the loop, and a comma must be
    // followed by another element.
    template<typename OnElement>
    bool array(OnElement&& onElement)
    {
        if (!take('[') || !enter())
            return false;
        if (take(']'))
            return leave();
        do {
            if (!onElement())
                return false;
        } while (take(','));
        return take(']') && leave();
    }

    bool enter() { return ++m_depth <= maxDepth; }
    bool leave()
    {
        --m_depth;
        return true;
    }

    // Steps over one value of whatever kind while still checking its grammar, including escapes
    // and UTF-8 inside strings. A character that starts no other kind of value goes to number(),
    // which refuses it.
    bool skipValue()
    {
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object([this](const QString&) { return skipValue(); });
        case '[':
            return array([this] { return skipValue(); });
        case '"': {
            QString ignored;
            return string(ignored);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default: {
            Number ignored;
            return number(ignored);
        }
        }
    }

    // Checks the JSON grammar by hand, because std::from_chars is laxer: it also takes "inf",
    // "nan" and "1.". The result is a view into the input and nothing is converted yet.
    bool number(Number& n)
    {
        skipSpace();
        const char* const start = m_p;
        auto digits = [&] {
            const char* const from = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            return m_p > from;
        };
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // A leading zero stands alone. For "012" the number ends after the 0, and the caller then
        // fails on the "1" where it expects a comma or a bracket.
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        n.integral = true;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            n.integral = false;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            n.integral = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        n.text = std::string_view(start, std::size_t(m_p - start));
        return true;
    }

    // The rich text: Base64 straight from the file's bytes, and only when that
    // fails (the string may hold escapes: "\/" is a legal way to write "/")
    // through the string reader.
    std::optional<QByteArray> base64()
    {
        skipSpace();
        if (m_p == m_end || *m_p != '"')
            return std::nullopt;
        const char* const start = m_p + 1;
        // The first quote found may be an escaped one, but then a backslash stands before it,
        // which strict Base64 refuses. The cursor moves only after a successful decode, so
        // string() below can start again at the opening quote.
        const char* const close = static_cast<const char*>(std::memchr(start, '"', m_end - start));
        if (close) {
            if (std::optional<QByteArray> bytes =
                    parseBase64(QByteArrayView(start, close - start))) {
                m_p = close + 1;
                return bytes;
            }
        }
        QString text;
        if (!string(text))
            return std::nullopt;
        // Non-ASCII text cannot be Base64. It is refused before toLatin1(), which would replace
        // characters it cannot represent.
        for (const QChar c : text) {
            if (c.unicode() > 0x7f)
                return std::nullopt;
        }
        return parseBase64(text.toLatin1());
    }

    // Decodes one JSON string into UTF-16, replacing what `out` held. Each turn of the loop takes
    // a run of plain ASCII, then a closing quote, an escape or one multi-byte character. On
    // failure `out` may hold the part decoded so far.
    bool string(QString& out)
    {
        skipSpace();
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        out.clear();
        for (;;) {
            // Plain ASCII runs in bulk; escapes and other bytes one by one.
            const char* run = m_p;
            while (m_p < m_end && uchar(*m_p) >= 0x20 && uchar(*m_p) < 0x80 && *m_p != '"' &&
                   *m_p != '\\')
                ++m_p;
            if (m_p > run)
                out.append(QLatin1StringView(run, m_p - run));
            if (m_p == m_end)
                return false;
            const uchar c = uchar(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else if (c < 0x20) {
                // JSON demands that control characters inside strings be escaped, so a raw line
                // break or tab is a fault.
                return false;
            } else if (!utf8(out)) {
                return false;
            }
        }
    }

    bool escape(QString& out)
    {
        if (m_end - m_p < 2)
            return false;
        const char kind = m_p[1];
        m_p += 2;
        switch (kind) {
        case '"':
            out.append(u'"');
            return true;
        case '\\':
            out.append(u'\\');
            return true;
        case '/':
            out.append(u'/');
            return true;
        case 'b':
            out.append(u'\b');
            return true;
        case 'f':
            out.append(u'\f');
            return true;
        case 'n':
            out.append(u'\n');
            return true;
        case 'r':
            out.append(u'\r');
            return true;
        case 't':
            out.append(u'\t');
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        if (m_end - m_p < 4)
            return false;
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *m_p++;
            // Each hex digit moves the earlier ones up by four bits: "00e9" goes through 0, 0, 0xE
            // and ends as 0xE9.
            unit <<= 4;
            if (h >= '0' && h <= '9')
                unit |= char16_t(h - '0');
            else if (h >= 'a' && h <= 'f')
                unit |= char16_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                unit |= char16_t(h - 'A' + 10);
            else
                return false;
        }
        // UTF-16 units go in as they are: an escaped pair makes one character,
        // and a lone surrogate is kept so that it is written back the same way.
        out.append(QChar(unit));
        return true;
    }

    // One multi-byte UTF-8 sequence; overlong forms, surrogates and values
    // beyond U+10FFFF are refused.
    bool utf8(QString& out)
    {
        const uchar lead = uchar(*m_p);
        int length = 0;
        char32_t u = 0;
        char32_t min = 0;
        // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those from 0xF5 up only
        // values beyond U+10FFFF, so they are left out. `min` is the smallest value that needs
        // this length.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            u = lead & 0x1f;
            min = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            u = lead & 0x0f;
            min = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            u = lead & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        if (m_end - m_p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const uchar next = uchar(m_p[i]);
            if ((next & 0xc0) != 0x80)
                return false;
            // Six more bits from each following byte: E2 82 AC gives 0x2, then 0x82, then 0x20AC,
            // the euro sign.
            u = (u << 6) | (next & 0x3f);
        }
        // E0 80 80 decodes to 0 and is overlong, ED A0 80 to the surrogate U+D800, and F4 90 80 80
        // to 0x110000. All three pass the tests of the single bytes and are caught only here.
        if (u < min || u > 0x10ffff || (u >= 0xd800 && u <= 0xdfff))
            return false;
        m_p += length;
        // QString holds UTF-16, so a character beyond U+FFFF takes two units: U+1F600 becomes D83D
        // DE00.
        if (u >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
        return true;
    }

    // Objects and arrays are read by recursion, so this limit keeps deeply nested input from
    // exhausting the stack. The file's own outer object counts as the first level.
    static constexpr int maxDepth = 256;
    const char* m_p;
    const char* const m_end;
    int m_depth = 0;
};

// ---- writing ----

// Written by hand rather than through QJsonDocument: it avoids building a
// second copy of every rich text in a JSON tree, and it lets strings holding
// lone surrogates survive as \u escapes instead of turning into U+FFFD.
class Writer
{
public:
    explicit Writer(qsizetype reserve) { m_out.reserve(reserve); }

    // Moves the buffer out, so it must be the last call on a writer.
    QByteArray take() { return std::move(m_out); }

    void raw(std::string_view s) { m_out.append(s.data(), qsizetype(s.size())); }
    void indent(int level) { m_out.append(qsizetype(level) * 4, ' '); }

    // Puts the comma before a member rather than after it, so the writer need not know which
    // member is the last. `first` must be true for exactly the first member of an object. The name
    // is written without escaping; keys that come from data go through string() instead.
    void key(int level, std::string_view name, bool first)
    {
        if (!first)
            raw(",\n");
        indent(level);
        m_out.append('"');
        raw(name);
        raw("\": ");
    }

    void integer(qint64 n)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so the conversion cannot
        // run out of room.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
    }

    // Shortest text that reads back to the same double.
    bool number(double d)
    {
        // JSON has no way to write infinity or NaN. The false travels up until the encoder returns
        // nothing, instead of text that the reader would refuse.
        if (!std::isfinite(d))
            return false;
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
        return true;
    }

    void boolean(bool b) { raw(b ? "true" : "false"); }

    // No escaping is done, so this is only for text that needs none, such as UUIDs and the names
    // of window levels.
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
        // Four characters for each started group of three bytes, plus two quotes: 4 bytes give (4
        // + 2) / 3 * 4 + 2 = 10. The code below must fill exactly this many, since resize() does
        // not initialise the new bytes.
        m_out.resize(at + (n + 2) / 3 * 4 + 2);
        char* o = m_out.data() + at;
        *o++ = '"';
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
        qsizetype i = 0;
        for (; i + 3 <= n; i += 3) {
            const quint32 v = quint32(in[i]) << 16 | quint32(in[i + 1]) << 8 | in[i + 2];
            *o++ = alphabet[v >> 18];
            *o++ = alphabet[(v >> 12) & 0x3f];
            *o++ = alphabet[(v >> 6) & 0x3f];
            *o++ = alphabet[v & 0x3f];
        }
        // One or two bytes are left over. The single byte 0x4D gives v = 0x4D0000, then the
        // indexes 19 and 16, and so "TQ==". With two bytes left there are three letters and one
        // "=".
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
                m_out.append(char(0xc0 | (c >> 6)));
                m_out.append(char(0x80 | (c & 0x3f)));
            } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                m_out.append(char(0xf0 | (u >> 18)));
                m_out.append(char(0x80 | ((u >> 12) & 0x3f)));
                m_out.append(char(0x80 | ((u >> 6) & 0x3f)));
                m_out.append(char(0x80 | (u & 0x3f)));
            } else if (QChar::isSurrogate(c)) {
                escape(c); // a lone surrogate has no UTF-8 form
            } else {
                m_out.append(char(0xe0 | (c >> 12)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3f)));
                m_out.append(char(0x80 | (c & 0x3f)));
            }
        }
        m_out.append('"');
    }

private:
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
    // The map's own order decides the order of the keys, so equal counts give equal bytes.
    // Computer names are data and are escaped by string().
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

void writeDots(Writer& out, const std::vector<Dot>& dots)
{
    out.raw("[");
    bool first = true;
    for (const Dot& dot : dots) {
        out.raw(first ? "" : ", ");
        first = false;
        // Each dot is written as a map with a single entry, which is the form dot() reads: two
        // dots give [{"a": 3}, {"b": 1}].
        writeCounts(out, VersionVector{{dot.computer, dot.count}});
    }
    out.raw("]");
}

// Keys are in ascending order: beside, changes, setAside, versions. "changes" and "versions" are
// written even when empty, and besideFrom only together with besideOf.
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
    // This is the first member only if "beside" was not written; a wrong flag would add or lose a
    // comma.
    out.key(level + 1, "changes", !history.besideOf);
    out.raw("{");
    bool first = true;
    for (const auto& [group, dot] : history.changes) {
        out.raw(first ? "\n" : ",\n");
        first = false;
        out.indent(level + 2);
        out.string(group);
        out.raw(": ");
        writeCounts(out, VersionVector{{dot.computer, dot.count}});
    }
    // Only a list with entries puts its closing brace on a line of its own; an empty one stays
    // "{}".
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

// Members in ascending key order: allWorkspaces, collapsed, colorIndex,
// expandedHeight, fontName, fontSize, h, history, id, rtfd, text, textLocked,
// translucent, w, windowLevel, x, y.
bool writeNote(Writer& out, const NoteData& note)
{
    constexpr int level = 3;
    bool first = true;
    // Tracks the first member at run time, because the leading ones are optional. With
    // allWorkspaces and collapsed both unset, colorIndex is the one written without a comma.
    auto key = [&](std::string_view name) {
        out.key(level, name, first);
        first = false;
    };
    if (note.allWorkspaces) {
        key("allWorkspaces");
        out.boolean(*note.allWorkspaces);
    }
    if (note.collapsed) {
        key("collapsed");
        out.boolean(*note.collapsed);
    }
    key("colorIndex");
    out.integer(note.colorIndex);
    if (note.expandedHeight) {
        key("expandedHeight");
        // Returning here leaves a half-written note in the buffer. The callers then give up the
        // whole output, so nothing may be taken from the writer after a false.
        if (!out.number(*note.expandedHeight))
            return false;
    }
    key("fontName");
    out.string(note.fontName);
    key("fontSize");
    if (!out.number(note.fontSize))
        return false;
    key("h");
    if (!out.number(note.h))
        return false;
    if (note.history) {
        key("history");
        writeHistory(out, level, *note.history);
    }
    key("id");
    out.ascii(note.id.toByteArray(QUuid::WithoutBraces).toUpper());
    if (note.rtfd) {
        key("rtfd");
        out.base64(*note.rtfd);
    }
    key("text");
    out.string(note.text);
    if (note.textLocked) {
        key("textLocked");
        out.boolean(*note.textLocked);
    }
    if (note.translucent) {
        key("translucent");
        out.boolean(*note.translucent);
    }
    key("w");
    if (!out.number(note.w))
        return false;
    if (note.windowLevel) {
        key("windowLevel");
        out.ascii(windowLevelName(*note.windowLevel));
    }
    key("x");
    if (!out.number(note.x))
        return false;
    key("y");
    return out.number(note.y);
}

// A note as an element of the notes array, braces and indent included.
bool writeNoteObject(Writer& out, const NoteData& note)
{
    // Writes neither a comma nor a line break after the closing brace; these belong to the caller.
    // This lets notes encoded on their own be joined later with the same separators.
    out.indent(2);
    out.raw("{\n");
    if (!writeNote(out, note))
        return false;
    out.raw("\n");
    out.indent(2);
    out.raw("}");
    return true;
}

// The top level's "deleted" member, before "notes"; nothing when there are none.
void writeDeleted(Writer& out, const std::vector<Tombstone>& tombstones)
{
    // The callers pass tombstones.empty() as the `first` flag of "notes", which has to match this
    // early return: if "deleted" was written, "notes" needs a comma before it.
    if (tombstones.empty())
        return;
    out.key(1, "deleted", true);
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

} // namespace

// The reader lives only for this call, and the decoded records own their contents, so the bytes
// may be released afterwards. An empty result stands for every kind of fault, without saying
// which.
std::optional<StoreFile> decode(QByteArrayView bytes)
{
    return Reader(bytes).file();
}

// Returns nothing if a number in a note is not finite; no partial text is handed out.
std::optional<QByteArray> encode(const StoreFile& file)
{
    // Only a size to reserve, to spare copying the buffer as it grows. A wrong guess costs time or
    // memory but not correctness. Rich text dominates in large stores and is counted exactly: 1000
    // bytes become 1002 / 3 * 4 = 1336 characters.
    qsizetype estimate = 64;
    for (const NoteData& note : file.notes) {
        estimate += 400 + note.text.size() * 2 + note.fontName.size();
        if (note.rtfd)
            estimate += (note.rtfd->size() + 2) / 3 * 4;
    }
    estimate += qsizetype(file.tombstones.size()) * 160;
    Writer out(estimate);
    out.raw("{\n");
    writeDeleted(out, file.tombstones);
    out.key(1, "notes", file.tombstones.empty());
    if (file.notes.empty()) {
        out.raw("[]");
    } else {
        out.raw("[\n");
        bool firstNote = true;
        for (const NoteData& note : file.notes) {
            if (!firstNote)
                out.raw(",\n");
            firstNote = false;
            if (!writeNoteObject(out, note))
                return std::nullopt;
        }
        out.raw("\n");
        out.indent(1);
        out.raw("]");
    }
    out.key(1, "version", false);
    out.integer(file.version);
    out.raw("\n}\n");
    return out.take();
}

// Gives one note as assemble() expects it, with its braces and its indent inside the array. It is
// a fragment, not a file that decode() would accept.
std::optional<QByteArray> encodeNote(const NoteData& note)
{
    qsizetype estimate = 400 + note.text.size() * 2 + note.fontName.size();
    if (note.rtfd)
        estimate += (note.rtfd->size() + 2) / 3 * 4;
    Writer out(estimate);
    if (!writeNoteObject(out, note))
        return std::nullopt;
    return out.take();
}

// Builds the file from notes already encoded by encodeNote(), so that unchanged ones need not be
// encoded again. The pieces are copied as they are and not checked. Since non-finite numbers were
// refused earlier, this step has no failure to report. The frame must stay in step with encode(),
// so that both give the same bytes for the same content.
QByteArray assemble(qint64 version, const std::vector<QByteArray>& notes,
                    const std::vector<Tombstone>& tombstones)
{
    qsizetype size = 64 + qsizetype(tombstones.size()) * 160;
    // The 2 is for the comma and line break between notes.
    for (const QByteArray& note : notes)
        size += note.size() + 2;
    Writer out(size);
    out.raw("{\n");
    writeDeleted(out, tombstones);
    out.key(1, "notes", tombstones.empty());
    if (notes.empty()) {
        out.raw("[]");
    } else {
        out.raw("[\n");
        bool first = true;
        for (const QByteArray& note : notes) {
            if (!first)
                out.raw(",\n");
            first = false;
            out.raw(std::string_view(note.constData(), std::size_t(note.size())));
        }
        out.raw("\n");
        out.indent(1);
        out.raw("]");
    }
    out.key(1, "version", false);
    out.integer(version);
    out.raw("\n}\n");
    return out.take();
}

} // namespace storejson
