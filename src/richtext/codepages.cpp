/*
 * Decodes bytes of Windows and Mac code pages to Unicode, through Qt's codecs where they exist and
 * two built-in tables where they do not. A caller maps a charset number to a page with
 * fromCharset() and passes that page to decode(). There 1252 goes straight to its table; other
 * pages try Qt first, then 10000 falls back on the Mac table and the rest are read as 1252.
 * toCp1252() uses the 1252 table in the other direction. The only shared state is the
 * mutex-guarded codec cache.
 */
#include "codepages.h"

#include <QStringDecoder>

#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace codepages {
namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// 0x80..0xFF of Mac Roman, for platforms whose Qt has no "macintosh" codec.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// Outside 0x80..0x9F a Windows-1252 byte equals its Unicode value, so just that range needs the
// table: 0x80 reads entry 0 and gives U+20AC, while 0x81 finds 0 there and gives U+FFFD.
QString decodeCp1252(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0) {
            const char16_t c = kCp1252High[b - 0x80];
            out.append(c != 0 ? QChar(c) : QChar(QChar::ReplacementCharacter));
        } else {
            out.append(QChar(b));
        }
    }
    return out;
}

// ASCII passes unchanged; the rest index the table from 0x80, so 0x8A reads entry 10, U+00E4. The
// table has no gaps, hence no replacement character here.
QString decodeMacRoman(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b < 0x80 ? QChar(b) : QChar(kMacRomanHigh[b - 0x80]));
    }
    return out;
}

// Null means there is no codec to ask for. 1252 is not listed because decode() handles it before
// it asks.
const char* codecName(int codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// Whether Qt (ICU or iconv) has the codec is known only at run time; the answer is
// cached per code page.
bool qtHasCodec(int codePage)
{
    // The lock covers the probe as well as the map, so two threads cannot test or insert the same
    // page at once.
    static std::mutex mutex;
    static std::map<int, bool> known;
    const std::scoped_lock lock(mutex);
    const auto it = known.find(codePage);
    if (it != known.end())
        return it->second;
    const char* name = codecName(codePage);
    const bool has = name != nullptr && QStringDecoder(name).isValid();
    known.emplace(codePage, has);
    return has;
}

} // namespace

std::optional<int> fromCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return 1252; // Symbol: its writers spell characters with \u
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return std::nullopt;
    }
}

bool isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// For 932 the ranges leave out 0xA0..0xDF, where Shift_JIS has its one-byte katakana: 0xB1 is a
// whole character, 0x83 the first half of one.
bool isLeadByte(int codePage, unsigned char b)
{
    switch (codePage) {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}

QString decode(int codePage, QByteArrayView bytes)
{
    if (codePage != 1252 && qtHasCodec(codePage)) {
        // Stateless: nothing carries over between calls, so a two-byte character cut off at the
        // end of the input counts as an error instead of waiting for its second half.
        QStringDecoder decoder(codecName(codePage), QStringDecoder::Flag::Stateless);
        QString out = decoder.decode(bytes);
        // Text with some undecodable bytes is still kept. The tables take over just when the codec
        // failed and gave nothing at all; empty input has no error and returns here.
        if (!decoder.hasError() || !out.isEmpty())
            return out;
    }
    if (codePage == 10000)
        return decodeMacRoman(bytes);
    return decodeCp1252(bytes);
}

// U+20AC is found at entry 0 and gives 0x80. The control characters U+0080..U+009F are not in the
// table, so they have no byte here.
std::optional<unsigned char> toCp1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c && c != 0)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace codepages
