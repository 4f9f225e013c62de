// The program's command line: at most one command, forwarded to the running
// instance when there is one.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class AppCommand
{
    Show, // no argument: show the notes, as reopening the application does
    NewNote,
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
    // The --help text, always filled.
    QString helpText;
};

namespace commandline {

// arguments as QCoreApplication::arguments(): the program name first.
[[nodiscard]] CommandLine parse(const QStringList& arguments);

// The word that travels over the instance socket ("new-note", ...) and back.
[[nodiscard]] QString name(AppCommand command);
[[nodiscard]] std::optional<AppCommand> fromName(const QString& name);

// The whole line sent to a running instance: the name, then --find's text.
[[nodiscard]] QString message(const CommandLine& line);
struct Message
{
    AppCommand command = AppCommand::Show;
    QString findText;
};
[[nodiscard]] std::optional<Message> fromMessage(const QString& message);

} // namespace commandline
