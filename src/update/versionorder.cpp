/*
 * Orders version texts by walking both at once, digit runs as whole numbers and other characters
 * singly, until the first difference decides. Runs are compared by length and then as text, never
 * converted to an integer, which is why they can be of any length.
 */
#include "versionorder.h"

#include <algorithm>
#include <string>

namespace versionorder {

namespace {

bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

using Iter = std::u32string::const_iterator;

// The digit run starting at it, without its leading zeros; it moves past the run.
std::u32string_view digitRun(Iter& it, Iter end)
{
    // The look-ahead spares the last zero: "007" gives "7", and "000" gives "0" rather than an
    // empty run.
    while (it != end && *it == U'0' && it + 1 != end && isDigit(*(it + 1)))
        ++it;
    const Iter start = it;
    while (it != end && isDigit(*it))
        ++it;
    // The view points into the caller's string, which must outlive it.
    return {&*start, static_cast<std::size_t>(it - start)};
}

} // namespace

std::strong_ordering compare(const QString& a, const QString& b)
{
    // UTF-32 holds one code point per element, so characters beyond the 16-bit range are not
    // compared by surrogate halves.
    const std::u32string sa = a.toStdU32String();
    const std::u32string sb = b.toStdU32String();
    Iter ia = sa.begin();
    Iter ib = sb.begin();
    while (ia != sa.end() && ib != sb.end()) {
        if (isDigit(*ia) && isDigit(*ib)) {
            // For "1.10" against "1.9" the runs are "10" and "9": 2 digits against 1, so the first
            // is greater.
            const std::u32string_view ra = digitRun(ia, sa.end());
            const std::u32string_view rb = digitRun(ib, sb.end());
            // Without leading zeros, the longer run is the larger number.
            if (ra.size() != rb.size())
                return ra.size() <=> rb.size();
            if (const auto order = ra.compare(rb); order != 0)
                return order <=> 0;
            continue;
        }
        if (*ia != *ib)
            return *ia <=> *ib;
        ++ia;
        ++ib;
    }
    const bool aDone = ia == sa.end();
    const bool bDone = ib == sb.end();
    if (aDone && bDone)
        return std::strong_ordering::equal;
    return aDone ? std::strong_ordering::less : std::strong_ordering::greater;
}

bool isNewer(const QString& candidate, const QString& running)
{
    return compare(candidate, running) == std::strong_ordering::greater;
}

} // namespace versionorder
