/*
 * Turns the raw bytes of a text file into a QString by working out their encoding. Reading loads
 * the whole file and passes it to decode, which tries byte-order marks first, then strict UTF-8,
 * and finally Windows-1252, which accepts any bytes. The functions share no state beyond a
 * constant table.
 */
#include "plaintextfile.h"

#include <QFile>
#include <QStringDecoder>

namespace plaintextfile {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The bytes must hold at least the two-byte mark; decode checks for it before calling.
QString decodeUtf16(const QByteArray& bytes, QStringDecoder::Encoding encoding)
{
    // Skip the byte-order mark ourselves so that it never reaches the text.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes).sliced(2));
}

} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        // C0 and C1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        // The length test must come first, as it keeps p[1] and the later bytes inside the buffer.
        // E0 80 80 fails here, since 80 is below the low limit of A0.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // Where char is signed, 0x93 would be negative and miss the range test. As unsigned it
        // gives index 19, the left curly quote U+201C.
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(windows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

Decoded decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArray rest = bytes.sliced(3);
        if (isValidUtf8(rest))
            return {QString::fromUtf8(rest), Encoding::Utf8WithBom};
    }
    if (bytes.startsWith("\xFF\xFE"))
        return {decodeUtf16(bytes, QStringDecoder::Utf16LE), Encoding::Utf16LE};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeUtf16(bytes, QStringDecoder::Utf16BE), Encoding::Utf16BE};
    // Must precede the fallback, which never fails. Plain ASCII and empty input end here as UTF-8.
    if (isValidUtf8(bytes))
        return {QString::fromUtf8(bytes), Encoding::Utf8};
    return {fromWindows1252(bytes), Encoding::Windows1252};
}

std::optional<QString> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll can return partial or empty data on failure, so only the error state tells that from
    // an empty file, which yields an empty string.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decode(bytes).text;
}

} // namespace plaintextfile
