// Moving notes in and out as ordinary files: one text or Markdown file with every
// note, and text, Markdown, RTF and RTFD documents imported as new notes.
#pragma once

#include "notedata.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;
class QWidget;

namespace importexport {

// Two line feeds, thirty em dashes, two line feeds.
[[nodiscard]] QString exportSeparator();
// The texts joined by the separator; nothing before the first or after the last.
[[nodiscard]] QString exportText(const QStringList& noteTexts);
// Writes UTF-8 without BOM atomically, replacing the file. The error text for
// the user on failure, nothing on success.
[[nodiscard]] std::optional<QString> writeTextFile(const QString& path, const QString& text);

// Whether the export goes to Markdown: the name ends in ".md" or ".markdown".
[[nodiscard]] bool isMarkdownPath(const QString& path);
// Every document a section of one Markdown file, pictures in a folder beside it.
// The error text for the user on failure, nothing on success.
[[nodiscard]] std::optional<QString>
writeMarkdownFile(const std::vector<const QTextDocument*>& documents, const QString& path);

// Reads one document into a new note record placed at frame; nothing when the
// file cannot be read.
[[nodiscard]] std::optional<NoteData> readNote(const QString& path, const QRectF& frame);

// Imports the files in order, handing each record to addNote as it is made;
// unreadable files are skipped but still use up their cascade position
// (placement::importFrame). mainVisibleArea in design coordinates.
// Returns the records made, in order.
std::vector<NoteData> importNotes(const QStringList& files,
                                  const std::optional<QRectF>& mainVisibleArea,
                                  const std::function<void(const NoteData&)>& addNote);

// The import open dialog: several text, Markdown, RTF or RTFD documents; an RTFD package
// can be chosen as a folder. Empty when cancelled.
[[nodiscard]] QStringList chooseImportFiles(QWidget* parent);
// The export save dialog with the proposed name, as plain text or Markdown (the
// extension of the path returned says which). Empty when cancelled.
[[nodiscard]] QString chooseExportFile(QWidget* parent);

} // namespace importexport
