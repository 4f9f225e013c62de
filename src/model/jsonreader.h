// A strict JSON reader (RFC 8259) over bytes in memory: values are taken
// where they lie, without a document tree. Every reader returns false for
// anything the grammar does not allow.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUuid>

#include <optional>
#include <string_view>

namespace strictjson {

// The text of a JSON number, checked against the grammar.
struct Number
{
    std::string_view text;
    bool integral = false; // no fraction and no exponent
};

// Finite values only; too small a value is zero.
[[nodiscard]] std::optional<double> toDouble(const Number& n);
// Integers may be written with a zero fraction ("2.0"); anything that is not a
// whole number within 64 bits is refused.
[[nodiscard]] std::optional<qint64> toInteger(const Number& n);
// The canonical 36-character form only; QUuid alone would also take braces.
[[nodiscard]] std::optional<QUuid> parseUuid(const QString& text);

class JsonReader
{
public:
    // A UTF-8 byte order mark, as some editors write it, is passed over.
    explicit JsonReader(QByteArrayView bytes);

    // Nothing but white space is left.
    [[nodiscard]] bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }

    // Whether the next value starts with `c`.
    [[nodiscard]] bool startsWith(char c)
    {
        skipSpace();
        return m_p != m_end && *m_p == c;
    }

    [[nodiscard]] bool startsWithNumber()
    {
        skipSpace();
        return m_p != m_end && (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'));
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

    bool literal(std::string_view word);
    bool skipValue();
    // The next value's JSON text as it stands in the bytes.
    bool rawValue(QByteArray& out);
    bool number(Number& n);
    // Standard Base64 in a string, decoded; absent for a fault.
    std::optional<QByteArray> base64();
    bool string(QString& out);

private:
    bool enter() { return ++m_depth <= maxDepth; }
    bool leave()
    {
        --m_depth;
        return true;
    }
    bool escape(QString& out);
    bool utf8(QString& out);

    static constexpr int maxDepth = 256;
    const char* m_p;
    const char* const m_end;
    int m_depth = 0;
};

} // namespace strictjson
