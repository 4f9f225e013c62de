// Windows and Mac code pages as RTF names them (\ansicpg, \fcharset), decoded to Unicode.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace codepages {

// The code page an RTF \fcharset stands for; absent for charsets that mean
// "the document's code page" (1, default) or that are unknown.
[[nodiscard]] std::optional<int> fromCharset(int charset);

// True for code pages whose characters may take two bytes (932, 936, 949, 950).
[[nodiscard]] bool isDoubleByte(int codePage);

// True when b starts a two-byte character in the given double-byte code page.
[[nodiscard]] bool isLeadByte(int codePage, unsigned char b);

// Decodes bytes in the code page; unknown code pages decode as Windows-1252.
// Bytes that have no character become U+FFFD.
[[nodiscard]] QString decode(int codePage, QByteArrayView bytes);

// The Windows-1252 byte for a character, when it has one (ASCII included).
[[nodiscard]] std::optional<unsigned char> toCp1252(char16_t c);

} // namespace codepages
