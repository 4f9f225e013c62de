// The flat RTFD form: a tree of named files and folders serialised into one byte
// string, the way NoteData.rtfd holds a note's rich text with its attachments.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace flatrtfd {

enum class Kind
{
    File,
    Directory,
    Symlink, // stored like a file whose bytes are the target path
};

struct Entry;

struct Node
{
    Kind kind = Kind::File;
    QByteArray contents;        // a file's bytes or a symlink's target
    std::vector<Entry> entries; // a directory's children, without the "." listing
    QString preferredName;      // a directory's preferred name, empty when it has none

    friend bool operator==(const Node&, const Node&) = default;
};

struct Entry
{
    QString name;
    Node node;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// Folders nested deeper than this are refused on reading.
inline constexpr int maxDepth = 32;

[[nodiscard]] Node file(QByteArray contents);
[[nodiscard]] Node directory(std::vector<Entry> entries);

// Reads the flat form (header "rtfd", version 0, a directory at the root). Absent
// when the bytes are not one: wrong magic or version, truncated, sizes that do not
// add up, duplicate names or nesting deeper than maxDepth.
[[nodiscard]] std::optional<Node> parse(QByteArrayView data);
// The same, with the files' contents sharing data's buffer instead of copies:
// they keep all of it alive, which costs nothing while data is kept anyway.
[[nodiscard]] std::optional<Node> parseSharing(const QByteArray& data);

// The flat form of a directory tree; every non-empty directory gets its "." listing
// with modificationTime (Unix seconds) on each entry. Files use the plain layout.
[[nodiscard]] QByteArray serialize(const Node& root, quint32 modificationTime);

// The child called name of a directory, or null.
[[nodiscard]] const Node* find(const Node& directory, QStringView name);

} // namespace flatrtfd
