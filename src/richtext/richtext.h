// The rich-text layer's entry points: a QTextDocument to and from the flat RTFD
// form kept in the store, RTFD packages, RTF files and plain-text files.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QTextBlock;
class QTextDocument;

namespace richtext {

// The note's whole content as flat RTFD (TXT.rtf, attachments and "." listing).
// Absent only when the document cannot be serialised.
[[nodiscard]] std::optional<QByteArray> toFlatRtfd(const QTextDocument& document);

// Replaces the document's content with the flat RTFD's. False, and the document
// left as it was, when the bytes are not a readable RTFD.
bool loadFlatRtfd(const QByteArray& flat, QTextDocument& document);

// Plain characters of the document: paragraphs joined by '\n', U+FFFC where an
// attachment stands, line separators kept as U+2028. A list item starts with its
// marker between tabs ("\t•\t", "\t1.\t", "\ta.\t", "\t☐\t", "\t☑\t"), so that
// the text reads like the note.
[[nodiscard]] QString plainText(const QTextDocument& document);
// The marker plainText() puts before the block: empty outside a list.
[[nodiscard]] QString listMarker(const QTextBlock& block);
// The document position of an offset into plainText(): inside a marker, the
// start of its item; clamped to the document.
[[nodiscard]] int documentPosition(const QTextDocument& document, int textOffset);

// The words of `worded` with the character formatting that `formatted` gives
// the same text before and after the words that differ: a formatting change on
// one computer and a change of the words on another, both kept. Absent where
// the two cannot be combined (unreadable, pictures on either side).
[[nodiscard]] std::optional<QByteArray> combineFormatting(const QByteArray& formatted,
                                                          const QByteArray& worded);

// Writes an RTFD package (a folder ending in ".rtfd") atomically: built in a
// temporary folder beside it, then renamed into place. On failure returns false
// and sets *error to a sentence for the user.
bool writeRtfdPackage(const QTextDocument& document, const QString& path, QString* error);

// A single RTF file with the pictures embedded (\pict), for editors that do not
// open RTFD. Written atomically.
bool writeRtfFile(const QTextDocument& document, const QString& path, QString* error);

// Reads a document file for import: an RTFD package (the folder or its TXT.rtf),
// an RTF file, Markdown (".md", ".markdown"; pictures beside it attached), or plain text (UTF-8
// with or without BOM, UTF-16 with BOM, else Windows-1252). False when the file cannot be read.
bool readDocumentFile(const QString& path, QTextDocument& document);

} // namespace richtext
