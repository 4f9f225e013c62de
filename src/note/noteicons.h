// The icons of a note's top bar, rendered from our SVGs at build time, loaded
// once per process and shared by every note.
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

// Black at 0.65 opacity, 12 px at 1x and 2x. An icon whose PNGs are missing is
// empty.
[[nodiscard]] const QIcon& icon(Icon which);

} // namespace noteicons
