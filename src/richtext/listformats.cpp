/*
 * Builds the format of a list from its kind and level, where the level sets the indent and, for
 * plain bullets, the shape.
 */
#include "listformats.h"

#include <algorithm>

namespace richtext {

QTextListFormat::Style bulletOfLevel(int level)
{
    static constexpr QTextListFormat::Style shapes[] = {
        QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
    // Levels below 1 count as 1, so the index stays within 0..2; level 5 gives 4 % 3 = 1, a
    // circle.
    return shapes[(std::max(level, 1) - 1) % 3];
}

QTextListFormat listFormat(ListKind kind, int level)
{
    QTextListFormat format;
    switch (kind) {
    case ListKind::Numbered:
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    case ListKind::Checklist:
        format.setStyle(QTextListFormat::ListDisc);
        break;
    case ListKind::Bulleted:
        format.setStyle(bulletOfLevel(level));
        break;
    }
    format.setIndent(level);
    return format;
}

} // namespace richtext
