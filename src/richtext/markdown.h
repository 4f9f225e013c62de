// Notes as GitHub-flavoured Markdown. Reading goes through QTextDocument's own
// Markdown reader (md4c), then shapes the result the way notes keep their text:
// headings become bold larger text, lists get the bullets of their level, code
// keeps the note's size, pictures beside the file are attached. Writing is our
// own, block by block, so that lists, checklists and tables come out as Markdown
// the same reader reads back with the same structure.
#pragma once

#include "attachments.h"

#include <QString>

#include <functional>
#include <vector>

class QTextDocument;

namespace markdown {

// The point size of body text a heading is made larger than when read.
inline constexpr double bodySize = 14.0;

// Replaces the document's content with the Markdown's. A picture whose path is
// relative and stays inside `folder` is read from there and attached; any other
// picture stays as its Markdown text.
void read(const QString& markdown, const QString& folder, QTextDocument& document);

// The file name a picture is written under, given the attachment; called once for
// each picture in text order. The returned path is put in the Markdown as is.
using PictureNamer = std::function<QString(const Attachment&)>;

// The document as Markdown: paragraphs, bold larger lines as headings, bold,
// italic, strike-through, links, monospace as code, bulleted, numbered and check
// lists (nested), tables and pictures (through `pictures`; left out without it).
[[nodiscard]] QString write(const QTextDocument& document, const PictureNamer& pictures = {});

// Writes the documents into one Markdown file, each a section of its own
// separated by a rule, their pictures in a folder beside it named after the file
// ("Notes.md" → "Notes files/"). Atomic for the Markdown file. On failure
// returns false and sets *error to a sentence for the user.
bool writeFile(const std::vector<const QTextDocument*>& documents, const QString& path,
               QString* error);

} // namespace markdown
