/*
 * Finds how far two versions of a text agree from the start and from the end, and maps a position
 * through the changed stretch between.
 */
#include "positionmap.h"

#include <algorithm>

namespace richtext {

int positionAfterReplace(const QString& before, const QString& after, int position)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps head and tail apart: “aa” to “aaa” gives prefix 2, suffix 0.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype at = std::clamp<qsizetype>(position, 0, before.size());
    if (at <= prefix)
        return int(at);
    if (at >= before.size() - suffix)
        return int(at + after.size() - before.size());
    return int(prefix + std::min(at - prefix, after.size() - suffix - prefix));
}

} // namespace richtext
