// Exporting one note as an RTFD package, as a single RTF file with the pictures
// embedded for editors that do not open RTFD, or as Markdown with its pictures in
// a folder beside it.
#pragma once

#include <QString>

#include <optional>

class QTextDocument;
class QWidget;

namespace noteexport {

// User-perceived characters of the title kept in the proposed file name.
inline constexpr int proposedLength = 40;

enum class Format
{
    Rtfd,
    Rtf,
    Markdown,
};

// The first 40 user-perceived characters of the title, never cutting an emoji or a
// letter with its combining marks; "/" (which no file name can hold) becomes "-",
// control characters become spaces, spaces at the ends go. "Note" when nothing is left.
[[nodiscard]] QString proposedName(const QString& title);

// The save dialog's name filters.
[[nodiscard]] QString rtfdFilter();
[[nodiscard]] QString rtfFilter();
[[nodiscard]] QString markdownFilter();

struct Target
{
    QString path;
    Format format = Format::Rtfd;

    friend bool operator==(const Target&, const Target&) = default;
};

// What to write for a name chosen in the dialog: an ".rtfd", ".rtf", ".md" or
// ".markdown" extension (in any case) decides the format; otherwise the selected filter does and
// its extension is added.
[[nodiscard]] Target target(const QString& chosenPath, const QString& selectedFilter);

// Writes the document atomically. The error sentence for the user on failure.
[[nodiscard]] std::optional<QString> write(const QTextDocument& document, const Target& target);

// The whole command: the save dialog (application-modal, proposing the title's
// name), the write, and an alert with the error when it fails.
void exportNote(QWidget* parent, const QTextDocument& document, const QString& title);

} // namespace noteexport
