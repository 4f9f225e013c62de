// The look of our lists, shared by the list commands, Markdown and imports: a
// bullet changes shape with the level, as it does in the platform's text system.
#pragma once

#include <QTextListFormat>

namespace richtext {

enum class ListKind
{
    Bulleted,
    Numbered,
    Checklist,
};

// Disc, circle, square, then again from level 4 on.
[[nodiscard]] QTextListFormat::Style bulletOfLevel(int level);
// A list of this kind at this level (1 the outermost).
[[nodiscard]] QTextListFormat listFormat(ListKind kind, int level);

} // namespace richtext
