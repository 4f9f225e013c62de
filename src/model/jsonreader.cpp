#include "jsonreader.h"

#include "base64.h"

#include <QLatin1StringView>

#include <charconv>
#include <cmath>
#include <cstring>

namespace strictjson {

namespace {

// Standard Base64 with its "=" padding, nothing else (no line breaks, no URL
// alphabet, no missing padding). Qt's decoder is lenient and, for pictures
// of megabytes, many times slower.
std::optional<QByteArray> parseBase64(QByteArrayView text)
{
    return base64::decodeStrict(text);
}

} // namespace

// Takes only the 36-character form with dashes. The check comes first because QUuid::fromString()
// also accepts braces. The all-zero id is well formed and comes back as a null QUuid.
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

// Expects text in the form number() accepts; the exponent scan below relies on it and checks no
// characters itself.
std::optional<double> toDouble(const Number& n)
{
    double d = 0;
    const char* const first = n.text.data();
    const char* const last = first + n.text.size();
    const auto [ptr, ec] = std::from_chars(first, last, d);
    // from_chars() also reads "inf" and "nan", which the finite test turns away.
    if (ec == std::errc() && ptr == last)
        return std::isfinite(d) ? std::optional(d) : std::nullopt;
    // This one error code stands for both too large and too small, and leaves d unset, so the text
    // itself has to tell them apart.
    if (ec != std::errc::result_out_of_range)
        return std::nullopt;
    // Out of range: too large fails, too small is zero. The decimal exponent
    // of the leading digit tells which.
    long exponent = 0;
    // These place the first non-zero digit relative to the point: "123.4" has three digits before
    // it, "0.001" has two leading zeros after it.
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
        // Stops once the exponent reaches 100000, so it stays below a million and cannot overflow,
        // however many digits follow.
        for (; p < last && exponent < 100000; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // "1e400" gives 1 + 400 = 401 and fails; "0.001e-400" gives -2 - 400 = -402 and becomes zero.
    const long magnitude = (digitsBeforePoint > 0 ? digitsBeforePoint : -leadingZeros) + exponent;
    if (magnitude > 0)
        return std::nullopt;
    // The sign survives: "-1e-400" gives -0.0.
    return n.text.front() == '-' ? -0.0 : 0.0;
}

// Plain integers are parsed directly and stay exact above 2^53, where a double would round. Other
// forms pass through a double: "1e3" gives 1000, "1.5" is refused.
std::optional<qint64> toInteger(const Number& n)
{
    if (n.integral) {
        qint64 i = 0;
        const char* const last = n.text.data() + n.text.size();
        const auto [ptr, ec] = std::from_chars(n.text.data(), last, i);
        if (ec == std::errc() && ptr == last)
            return i;
    }
    // An integer too long for 64 bits also lands here: "9223372036854775808" becomes 2^63 and
    // fails the range check.
    const auto d = toDouble(n);
    // 2^63 is exactly representable; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // The range must be checked before the cast, since converting a double that does not fit is
    // undefined behaviour.
    if (!d || *d != std::trunc(*d) || *d < -limit || *d >= limit)
        return std::nullopt;
    return qint64(*d);
}

// Keeps pointers and no copy: the bytes must outlive the reader.
JsonReader::JsonReader(QByteArrayView bytes)
    : m_p(bytes.data())
    , m_end(bytes.data() + bytes.size())
{
    // Skips a UTF-8 byte order mark, at the very start only.
    if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xef && uchar(m_p[1]) == 0xbb && uchar(m_p[2]) == 0xbf)
        m_p += 3;
}

// The start is taken after the white space, so the copy begins with the value itself. On failure
// out is left untouched.
bool JsonReader::rawValue(QByteArray& out)
{
    skipSpace();
    const char* const start = m_p;
    if (!skipValue())
        return false;
    out = QByteArray(start, m_p - start);
    return true;
}

// On a mismatch only white space has been passed, so another word can be tried. What follows the
// word is not looked at: "truex" matches "true" and leaves the "x" to the caller.
bool JsonReader::literal(std::string_view word)
{
    skipSpace();
    if (std::size_t(m_end - m_p) >= word.size() && std::string_view(m_p, word.size()) == word) {
        m_p += word.size();
        return true;
    }
    return false;
}

bool JsonReader::skipValue()
{
    skipSpace();
    if (m_p == m_end)
        return false;
    switch (*m_p) {
    case '{':
        return object([this](const QString&) { return skipValue(); });
    case '[':
        return array([this] { return skipValue(); });
    // Decoded in full although thrown away, so that a bad escape or bad UTF-8 fails here too.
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
    // Any other byte lands here, and number() refuses whatever does not start with a minus or a
    // digit.
    default: {
        Number ignored;
        return number(ignored);
    }
    }
}

bool JsonReader::number(Number& n)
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
    // Nothing more is taken after a leading zero: "012" reads as 0 and leaves "12" in the input.
    if (m_p < m_end && *m_p == '0')
        ++m_p;
    else if (!digits())
        return false;
    n.integral = true;
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        // A point or an exponent clears the flag whatever the value, so "1.0" and "1e3" are not
        // integral and toInteger() takes them through a double.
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
std::optional<QByteArray> JsonReader::base64()
{
    skipSpace();
    if (m_p == m_end || *m_p != '"')
        return std::nullopt;
    const char* const start = m_p + 1;
    // The first quote may be an escaped one; the piece then ends in a backslash, which is no
    // Base64, and the slower way below takes over. The position moves only on success, so that way
    // starts again at the opening quote.
    const char* const close = static_cast<const char*>(std::memchr(start, '"', m_end - start));
    if (close) {
        if (std::optional<QByteArray> bytes = parseBase64(QByteArrayView(start, close - start))) {
            m_p = close + 1;
            return bytes;
        }
    }
    QString text;
    if (!string(text))
        return std::nullopt;
    // Refused before toLatin1(), which would replace characters it cannot hold.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    return parseBase64(text.toLatin1());
}

// On failure out may hold the part read so far.
bool JsonReader::string(QString& out)
{
    skipSpace();
    if (m_p == m_end || *m_p != '"')
        return false;
    ++m_p;
    out.clear();
    for (;;) {
        // Plain ASCII runs in bulk; escapes and other bytes one by one.
        const char* run = m_p;
        // The cast matters: where char is signed, bytes from 0x80 up would compare as negative.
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
            // JSON allows control characters, line breaks among them, only as escapes.
            return false;
        } else if (!utf8(out)) {
            return false;
        }
    }
}

// Entered with the position on the backslash; on success it stands after the whole escape.
bool JsonReader::escape(QString& out)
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
        // Each digit pushes the earlier ones up by four bits: "00e9" goes 0, 0, 0xe, 0xe9.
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
bool JsonReader::utf8(QString& out)
{
    const uchar lead = uchar(*m_p);
    int length = 0;
    char32_t u = 0;
    char32_t min = 0;
    // 0xc0 and 0xc1 could begin only overlong forms, 0x80 to 0xbf are continuation bytes, and 0xf5
    // upwards would exceed U+10FFFF.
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
    // Must come before the loop, which reads that many bytes without looking at the end.
    if (m_end - m_p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const uchar next = uchar(m_p[i]);
        if ((next & 0xc0) != 0x80)
            return false;
        u = (u << 6) | (next & 0x3f);
    }
    // The lead byte alone does not settle it: e0 80 80 gives 0, below 0x800; ed a0 80 gives the
    // surrogate 0xd800; f4 90 80 80 gives 0x110000.
    if (u < min || u > 0x10ffff || (u >= 0xd800 && u <= 0xdfff))
        return false;
    m_p += length;
    // QString holds UTF-16, so such a character takes two units: U+1F600 becomes d83d de00.
    if (u >= 0x10000) {
        out.append(QChar(QChar::highSurrogate(u)));
        out.append(QChar(QChar::lowSurrogate(u)));
    } else {
        out.append(QChar(char16_t(u)));
    }
    return true;
}

} // namespace strictjson
