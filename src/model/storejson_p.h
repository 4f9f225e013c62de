// What the reader and the writer of the store file share.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace storejson::detail {

enum class NoteMember
{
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
    Translucent,
    W,
    X,
    Y,
};

struct NoteMemberName
{
    std::string_view name;
    NoteMember member;
    bool required;
};

// The members of a note, ascending by name: the order they are written in.
inline constexpr std::array<NoteMemberName, 15> noteMembers{{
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
    {"translucent", NoteMember::Translucent, false},
    {"w", NoteMember::W, true},
    {"x", NoteMember::X, true},
    {"y", NoteMember::Y, true},
}};

[[nodiscard]] constexpr unsigned bitOf(NoteMember member)
{
    return 1U << unsigned(member);
}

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
