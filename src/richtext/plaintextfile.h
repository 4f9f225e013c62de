// Decoding of plain-text files whose encoding is not declared: a byte-order mark
// decides, else strict UTF-8, else Windows-1252.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace plaintextfile {

enum class Encoding
{
    Utf8,
    Utf8WithBom,
    Utf16LE, // with its byte-order mark
    Utf16BE, // with its byte-order mark
    Windows1252,
};

struct Decoded
{
    QString text;
    Encoding encoding = Encoding::Utf8;
};

// Never fails: Windows-1252 gives a character for every byte.
[[nodiscard]] Decoded decode(const QByteArray& bytes);

// True when bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF, no truncated sequence.
[[nodiscard]] bool isValidUtf8(const QByteArray& bytes);

// Windows-1252 as Windows decodes it: the five unassigned bytes become the C1
// controls of the same value.
[[nodiscard]] QString fromWindows1252(const QByteArray& bytes);

// The text of the file at path; absent when it cannot be read.
[[nodiscard]] std::optional<QString> read(const QString& path);

} // namespace plaintextfile
