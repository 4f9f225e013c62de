#include "storejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>

#include <charconv>
#include <cmath>

namespace storejson {

namespace {

// ---- reading ----

// The canonical 36-character form only; QUuid alone would also take braces.
std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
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

std::optional<QByteArray> parseBase64(const QString& text)
{
    // Qt's decoder accepts a missing "=" padding; the file format does not.
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// Integers may be written with a zero fraction ("2.0"); anything that is not a
// whole number within 64 bits is refused.
std::optional<qint64> readInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 a = value.toInteger(0);
    if (a != value.toInteger(1))
        return std::nullopt;
    return a;
}

std::optional<double> readNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<NoteData> readNote(const QJsonValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject o = element.toObject();
    NoteData note;

    const QJsonValue id = o.value(QLatin1StringView("id"));
    const QJsonValue text = o.value(QLatin1StringView("text"));
    const QJsonValue fontName = o.value(QLatin1StringView("fontName"));
    if (!id.isString() || !text.isString() || !fontName.isString())
        return std::nullopt;
    const auto uuid = parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    note.id = *uuid;
    note.text = text.toString();
    note.fontName = fontName.toString();

    const std::pair<QLatin1StringView, double*> numbers[] = {
        {QLatin1StringView("x"), &note.x},
        {QLatin1StringView("y"), &note.y},
        {QLatin1StringView("w"), &note.w},
        {QLatin1StringView("h"), &note.h},
        {QLatin1StringView("fontSize"), &note.fontSize},
    };
    for (const auto& [key, field] : numbers) {
        const auto n = readNumber(o.value(key));
        if (!n)
            return std::nullopt;
        *field = *n;
    }
    const auto colorIndex = readInteger(o.value(QLatin1StringView("colorIndex")));
    if (!colorIndex)
        return std::nullopt;
    note.colorIndex = *colorIndex;

    if (const QJsonValue v = o.value(QLatin1StringView("rtfd")); !isAbsent(v)) {
        if (!v.isString())
            return std::nullopt;
        note.rtfd = parseBase64(v.toString());
        if (!note.rtfd)
            return std::nullopt;
    }
    const std::pair<QLatin1StringView, std::optional<bool>*> flags[] = {
        {QLatin1StringView("translucent"), &note.translucent},
        {QLatin1StringView("collapsed"), &note.collapsed},
    };
    for (const auto& [key, field] : flags) {
        const QJsonValue v = o.value(key);
        if (isAbsent(v))
            continue;
        if (!v.isBool())
            return std::nullopt;
        *field = v.toBool();
    }
    if (const QJsonValue v = o.value(QLatin1StringView("expandedHeight")); !isAbsent(v)) {
        note.expandedHeight = readNumber(v);
        if (!note.expandedHeight)
            return std::nullopt;
    }
    return note;
}

// ---- writing ----

// Written by hand rather than through QJsonDocument: it avoids building a
// second copy of every rich text in a JSON tree, and it lets strings holding
// lone surrogates survive as \u escapes instead of turning into U+FFFD.
class Writer
{
public:
    explicit Writer(qsizetype reserve) { m_out.reserve(reserve); }

    QByteArray take() { return std::move(m_out); }

    void raw(std::string_view s) { m_out.append(s.data(), qsizetype(s.size())); }
    void indent(int level) { m_out.append(qsizetype(level) * 4, ' '); }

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
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
    }

    // Shortest text that reads back to the same double.
    bool number(double d)
    {
        if (!std::isfinite(d))
            return false;
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, d);
        raw(std::string_view(buf, std::size_t(r.ptr - buf)));
        return true;
    }

    void boolean(bool b) { raw(b ? "true" : "false"); }

    void ascii(const QByteArray& plain)
    {
        m_out.append('"');
        m_out.append(plain);
        m_out.append('"');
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

// Members in ascending key order: collapsed, colorIndex, expandedHeight,
// fontName, fontSize, h, id, rtfd, text, translucent, w, x, y.
bool writeNote(Writer& out, const NoteData& note)
{
    constexpr int level = 3;
    bool first = true;
    auto key = [&](std::string_view name) {
        out.key(level, name, first);
        first = false;
    };
    if (note.collapsed) {
        key("collapsed");
        out.boolean(*note.collapsed);
    }
    key("colorIndex");
    out.integer(note.colorIndex);
    if (note.expandedHeight) {
        key("expandedHeight");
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
    key("id");
    out.ascii(note.id.toByteArray(QUuid::WithoutBraces).toUpper());
    if (note.rtfd) {
        key("rtfd");
        out.ascii(note.rtfd->toBase64());
    }
    key("text");
    out.string(note.text);
    if (note.translucent) {
        key("translucent");
        out.boolean(*note.translucent);
    }
    key("w");
    if (!out.number(note.w))
        return false;
    key("x");
    if (!out.number(note.x))
        return false;
    key("y");
    return out.number(note.y);
}

} // namespace

std::optional<StoreFile> decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    StoreFile file;
    const auto version = readInteger(top.value(QLatin1StringView("version")));
    if (!version)
        return std::nullopt;
    file.version = *version;

    const QJsonValue notes = top.value(QLatin1StringView("notes"));
    if (!notes.isArray())
        return std::nullopt;
    const QJsonArray array = notes.toArray();
    file.notes.reserve(std::size_t(array.size()));
    for (const QJsonValue& element : array) {
        auto note = readNote(element);
        if (!note)
            return std::nullopt;
        file.notes.push_back(std::move(*note));
    }
    return file;
}

std::optional<QByteArray> encode(const StoreFile& file)
{
    qsizetype estimate = 64;
    for (const NoteData& note : file.notes) {
        estimate += 400 + note.text.size() * 2 + note.fontName.size();
        if (note.rtfd)
            estimate += (note.rtfd->size() + 2) / 3 * 4;
    }
    Writer out(estimate);
    out.raw("{\n");
    out.key(1, "notes", true);
    if (file.notes.empty()) {
        out.raw("[]");
    } else {
        out.raw("[\n");
        bool firstNote = true;
        for (const NoteData& note : file.notes) {
            if (!firstNote)
                out.raw(",\n");
            firstNote = false;
            out.indent(2);
            out.raw("{\n");
            if (!writeNote(out, note))
                return std::nullopt;
            out.raw("\n");
            out.indent(2);
            out.raw("}");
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

} // namespace storejson
