// The six icons of a note's top bar, drawn from our SVGs once per process and
// shared by every note.
#pragma once

#include <QIcon>

namespace noteicons {

enum class Icon
{
    Palette,
    TextFormat,
    Minus,
    Plus,
    More,
    Trash,
    Lock,
};

inline constexpr int iconSize = 12;

// Black at 0.65 opacity, 12 px at 1x and 2x. An SVG that cannot be read gives an
// empty icon.
[[nodiscard]] const QIcon& icon(Icon which);

} // namespace noteicons
