#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>
#include <utility>

namespace {

struct CommandOption
{
    AppCommand command;
    const char* name;
    const char* description;
};

constexpr std::array<CommandOption, 8> commandOptions{{
    {AppCommand::NewNote, "new-note", "Make a new note."},
    {AppCommand::Hide, "hide", "Hide the notes."},
    {AppCommand::Toggle, "toggle", "Hide the notes when they are shown, else show them."},
    {AppCommand::BringToFront, "bring-to-front", "Bring the notes to the front."},
    {AppCommand::CollapseAll, "collapse-all", "Collapse every note."},
    {AppCommand::ExpandAll, "expand-all", "Expand every note."},
    {AppCommand::Reload, "reload", "Load the notes again from the notes file."},
    {AppCommand::Quit, "quit", "Save the notes and quit the running Quillmote."},
}};

constexpr const char* showName = "show";

} // namespace

namespace commandline {

CommandLine parse(const QStringList& arguments)
{
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sticky notes for the desktop. Started while it runs, it hands the "
                       "command to the running Quillmote; without a command it shows the notes."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption showOption(QString::fromLatin1(showName),
                                        QStringLiteral("Show the notes (the default)."));
    parser.addOption(showOption);
    std::vector<std::pair<AppCommand, QCommandLineOption>> options;
    for (const CommandOption& entry : commandOptions) {
        QCommandLineOption option(QString::fromLatin1(entry.name),
                                  QString::fromLatin1(entry.description));
        parser.addOption(option);
        options.emplace_back(entry.command, option);
    }
    result.helpText = parser.helpText();

    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error =
            QStringLiteral("Unexpected argument: ") + parser.positionalArguments().first();
        return result;
    }
    result.help = parser.isSet(helpOption);
    result.version = parser.isSet(versionOption);

    int given = 0;
    if (parser.isSet(showOption))
        ++given;
    for (const auto& [command, option] : options) {
        if (parser.isSet(option)) {
            result.command = command;
            ++given;
        }
    }
    if (given > 1)
        result.error = QStringLiteral("Give at most one command.");
    return result;
}

QString name(AppCommand command)
{
    for (const CommandOption& entry : commandOptions) {
        if (entry.command == command)
            return QString::fromLatin1(entry.name);
    }
    return QString::fromLatin1(showName);
}

std::optional<AppCommand> fromName(const QString& name)
{
    if (name == QLatin1String(showName))
        return AppCommand::Show;
    for (const CommandOption& entry : commandOptions) {
        if (name == QLatin1String(entry.name))
            return entry.command;
    }
    return std::nullopt;
}

} // namespace commandline
