// Where the parts of a note's top bar sit. The bar paints its buttons and
// labels itself until the real controls are made, the first time the pointer
// moves over the note or the note becomes active: most notes of a large store
// are never touched in a session. The controls are then placed at the same
// spots, so nothing moves when they take over.
#pragma once

#include <QRect>

#include <array>

namespace topbar {

inline constexpr int buttonSide = 22;

enum Part
{
    Color,
    Font,
    Smaller,
    SizeLabel,
    Larger,
    More,
    Delete,
    Lock, // the mark of a note whose text is locked, left of More
    Bell, // a pending reminder, left of the lock's place
    PartCount
};

struct Places
{
    // The left-hand row, which folding hides, and each part, in bar coordinates.
    QRect row;
    std::array<QRect, PartCount> parts;
    // The title of a folded note, where the row would be; it gives way to the
    // bell when there is one.
    QRect title;
};

[[nodiscard]] Places places(int barWidth, int barHeight);

} // namespace topbar
