#include "base64.h"

#include "memory.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLMOTE_BASE64_AVX2 1
#include <immintrin.h>
#endif

namespace base64 {
namespace {

constexpr qsizetype populateFrom = 256 * 1024;

constexpr std::array<qint8, 256> values = [] {
    std::array<qint8, 256> table{};
    table.fill(-1);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[uchar(alphabet[i])] = qint8(i);
    return table;
}();

// Decodes whole quads from `in` (count quads) to `out`; false at the first
// character outside the alphabet.
bool plainQuads(const uchar* in, qsizetype count, uchar* out)
{
    for (qsizetype q = 0; q < count; ++q, in += 4, out += 3) {
        const int a = values[in[0]], b = values[in[1]], c = values[in[2]], d = values[in[3]];
        if ((a | b | c | d) < 0)
            return false;
        const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        out[0] = uchar(v >> 16);
        out[1] = uchar(v >> 8);
        out[2] = uchar(v);
    }
    return true;
}

#ifdef QUILLMOTE_BASE64_AVX2
// 32 characters to 24 bytes per step. Validity from two nibble lookups: each
// high nibble names a class of characters (a bit), and the low nibble's entry
// holds the bits of the classes in which it makes no alphabet character.
// Returns how many quads were decoded; stops early at a bad character, which
// the plain decoder then finds. Writes 32 bytes per step: the caller leaves
// 8 bytes of room after the last quad it allows.
__attribute__((target("avx2"))) qsizetype wideQuads(const uchar* in, qsizetype count, uchar* out)
{
    const __m256i lowNibbleClasses =
        _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1a,
                         0x1b, 0x1b, 0x1b, 0x1a, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                         0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
    const __m256i highNibbleClass =
        _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character to get its value, by high nibble; '/'
    // looks one entry lower than '+', which shares its nibble.
    const __m256i shiftByNibble =
        _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                         -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i slash = _mm256_set1_epi8(0x2f);
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                           2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i packLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);

    qsizetype done = 0;
    for (; done + 8 <= count; done += 8, in += 32, out += 24) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        // Bytes of 0x80 and above keep bit 7 clear here so that the lookup
        // is made; their high nibble's class rejects them.
        const __m256i low = _mm256_and_si256(text, slash);
        const __m256i bad = _mm256_and_si256(_mm256_shuffle_epi8(lowNibbleClasses, low),
                                             _mm256_shuffle_epi8(highNibbleClass, high));
        if (!_mm256_testz_si256(bad, bad))
            break;
        const __m256i isSlash = _mm256_cmpeq_epi8(text, slash);
        const __m256i sixBits = _mm256_add_epi8(
            text, _mm256_shuffle_epi8(shiftByNibble, _mm256_add_epi8(isSlash, high)));
        // Four 6-bit values to one 24-bit number per 32-bit lane, then its
        // three bytes in order, then the lanes' bytes side by side.
        const __m256i twelve = _mm256_maddubs_epi16(sixBits, pairs);
        const __m256i twentyFour = _mm256_madd_epi16(twelve, quads);
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(twentyFour, order), packLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    }
    return done;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

std::optional<QByteArray> decode(QByteArrayView text, bool wide)
{
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const auto* in = reinterpret_cast<const uchar*>(text.data());
    const int padding = in[n - 1] != '=' ? 0 : in[n - 2] != '=' ? 1 : 2;
    const qsizetype size = n / 4 * 3 - padding;
    QByteArray out(size, Qt::Uninitialized);
    auto* o = reinterpret_cast<uchar*>(out.data());
    // Decoding runs at several bytes a nanosecond; a fault per fresh page
    // would cost more than the decoding itself.
    if (size >= populateFrom)
        memory::populate(o, std::size_t(size));

    const qsizetype whole = (padding ? n - 4 : n) / 4;
    qsizetype done = 0;
#ifdef QUILLMOTE_BASE64_AVX2
    // The wide steps write 8 bytes past their 24: they stop 3 quads early.
    if (wide && whole > 3 && haveAvx2())
        done = wideQuads(in, whole - 3, o);
#else
    (void)wide;
#endif
    if (!plainQuads(in + done * 4, whole - done, o + done * 3))
        return std::nullopt;
    if (padding) {
        const uchar* last = in + whole * 4;
        const int a = values[last[0]], b = values[last[1]];
        const int c = padding == 1 ? values[last[2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6;
        o += whole * 3;
        *o++ = uchar(v >> 16);
        if (padding == 1)
            *o = uchar(v >> 8);
    }
    return out;
}

} // namespace

std::optional<QByteArray> decodeStrict(QByteArrayView text)
{
    return decode(text, true);
}

std::optional<QByteArray> decodeStrictPlain(QByteArrayView text)
{
    return decode(text, false);
}

} // namespace base64
