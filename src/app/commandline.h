// The program's command line: at most one command, forwarded to the running
// instance when there is one.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

enum class AppCommand
{
    Show,    // no argument: show the notes, as reopening the application does
    NewNote, // with CommandLine::noteText, or empty
    Hide,
    Toggle,
    BringToFront,
    CollapseAll,
    ExpandAll,
    Reload,
    Find, // with CommandLine::findText
    Restore,
    Quit,
};

struct CommandLine
{
    AppCommand command = AppCommand::Show;
    bool help = false;
    bool version = false;
    // Set when the arguments make no sense; the program prints it and exits 1.
    std::optional<QString> error;
    // What --find looks for; may be empty.
    QString findText;
    // What --new-note's note holds: the words after it, or (noteFromInput, the
    // word "-") what standard input gives, read by readNoteText().
    QString noteText;
    bool noteFromInput = false;
    // The --help text, always filled.
    QString helpText;
};

namespace commandline {

// arguments as QCoreApplication::arguments(): the program name first.
[[nodiscard]] CommandLine parse(const QStringList& arguments);

// The word that travels over the instance socket ("new-note", ...) and back.
[[nodiscard]] QString name(AppCommand command);
[[nodiscard]] std::optional<AppCommand> fromName(const QString& name);

// The most text a note made from the command line may hold, in bytes of UTF-8.
inline constexpr qsizetype maxNoteBytes = 1024 * 1024;

struct NoteText
{
    QString text;
    // Set when no note can be made of it (nothing given, or too much); the
    // program prints it and exits 1.
    std::optional<QString> error;
};
// The note's text from bytes of UTF-8 (standard input, or the words joined):
// what is not UTF-8 becomes U+FFFD, "\r\n" a line feed, NUL is dropped, and so
// are the line breaks and spaces at the end. An error when nothing is left or
// there are more than maxNoteBytes.
[[nodiscard]] NoteText noteText(const QByteArray& bytes);
// Reads at most maxNoteBytes + 1 bytes from the stream (standard input), then noteText().
[[nodiscard]] NoteText readNoteText(std::FILE* stream);

// The whole line sent to a running instance: the name, then --find's words or
// the new note's text (encoded, as it may hold line breaks).
[[nodiscard]] QString message(const CommandLine& line);
struct Message
{
    AppCommand command = AppCommand::Show;
    QString text; // --find's words or the new note's text
};
[[nodiscard]] std::optional<Message> fromMessage(const QString& message);

} // namespace commandline
