// What the reader and the writer of the store file share.
#pragma once

#include "notedata.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace storejson::detail {

// The value of each enumerator is its bit position in the masks bitOf() makes, so all of them must
// stay below the width of unsigned. The order here does not decide the order in the file; the
// noteMembers table does.
enum class NoteMember
{
    AllWorkspaces,
    Collapsed,
    ColorIndex,
    ExpandedHeight,
    FontName,
    FontSize,
    H,
    History,
    Id,
    Reminder,
    Rtfd,
    Text,
    TextLocked,
    Translucent,
    W,
    WindowLevel,
    X,
    Y,
};

// A required name must occur when a note is read, or the note is refused. The others may be
// missing and then leave their field unset.
struct NoteMemberName
{
    std::string_view name;
    NoteMember member;
    bool required;
};

// The members of a note, ascending by name: the order they are written in.
inline constexpr std::array<NoteMemberName, 18> noteMembers{{
    {"allWorkspaces", NoteMember::AllWorkspaces, false},
    {"collapsed", NoteMember::Collapsed, false},
    {"colorIndex", NoteMember::ColorIndex, true},
    {"expandedHeight", NoteMember::ExpandedHeight, false},
    {"fontName", NoteMember::FontName, true},
    {"fontSize", NoteMember::FontSize, true},
    {"h", NoteMember::H, true},
    {"history", NoteMember::History, false},
    {"id", NoteMember::Id, true},
    {"reminder", NoteMember::Reminder, false},
    {"rtfd", NoteMember::Rtfd, false},
    {"text", NoteMember::Text, true},
    {"textLocked", NoteMember::TextLocked, false},
    {"translucent", NoteMember::Translucent, false},
    {"w", NoteMember::W, true},
    {"windowLevel", NoteMember::WindowLevel, false},
    {"x", NoteMember::X, true},
    {"y", NoteMember::Y, true},
}};

// A window level's name in the file.
[[nodiscard]] constexpr std::string_view windowLevelName(WindowLevel level)
{
    switch (level) {
    case WindowLevel::Above:
        return "above";
    case WindowLevel::Below:
        return "below";
    // Normal leaves the switch and shares the return below it, so a value outside the enum is also
    // named "normal".
    case WindowLevel::Normal:
        break;
    }
    return "normal";
}

// Id is the ninth enumerator, value 8, so its bit is 1 << 8, or 256.
[[nodiscard]] constexpr unsigned bitOf(NoteMember member)
{
    return 1U << unsigned(member);
}

// Built from the table, so changing a required flag there changes what the reader demands without
// an edit here.
[[nodiscard]] constexpr unsigned requiredMembers()
{
    unsigned bits = 0;
    for (const NoteMemberName& m : noteMembers) {
        if (m.required)
            bits |= bitOf(m.member);
    }
    return bits;
}

} // namespace storejson::detail
