// One reader per program, behind findAll(). Each looks at the places its
// program keeps its notes and returns what it read, frames still in the other
// program's terms; otherstores.cpp places them.
#pragma once

#include "docbuilder.h"
#include "otherstores.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace otherstores::detail {

// A note as read, before it is placed on our screen.
struct ReadNote
{
    QString sourceId;
    NoteData note; // text, rich text, colour, collapsed state
    // The other program's window frame in X11 coordinates (top-left origin).
    std::optional<QRectF> qtFrame;
    // A size without a position.
    std::optional<QSizeF> size;
    bool hidden = false;
};

struct ReadStore
{
    QStringList stores;
    std::vector<ReadNote> notes;
    std::vector<Unreadable> unreadable;
};

// The bytes of a regular file, opened read-only; absent (with why) otherwise.
// Store files larger than this are not ours to read.
inline constexpr qint64 maxStoreFileBytes = 64 * 1024 * 1024;
[[nodiscard]] std::optional<QByteArray> readFile(const QString& path, QString* why = nullptr);

// The candidates that are folders, in order, each once.
[[nodiscard]] QStringList existingFolders(const QStringList& candidates);

// "~/.var/app/<appId>/<kind>" under the home folder (kind: data or config).
[[nodiscard]] QString flatpakFolder(const Roots& roots, const QString& appId, const QString& kind);

[[nodiscard]] std::optional<ReadStore> readXpad(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readGnote(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readTomboy(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readKNotes(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readXfceNotes(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readMintSticky(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readGnomeSticky(const Roots& roots);
[[nodiscard]] std::optional<ReadStore> readJorts(const Roots& roots);

// Linux Mint Sticky's inline markup appended to builder.
void appendStickyMarkup(importdoc::Builder& builder, const QString& markup);

// Gnote's and Tomboy's note XML into a note; absent (with why) when it is not one.
// Template notes come back as absent with an empty why: they are skipped.
[[nodiscard]] std::optional<ReadNote> parseTomboyNote(const QByteArray& xml, QString* why);

} // namespace otherstores::detail
