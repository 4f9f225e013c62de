/*
 * Reads the program's arguments into a CommandLine and carries a command as one line of text to
 * the running program. parse() handles the arguments, message() writes the line for the socket and
 * fromMessage() reads it back, returning nothing for a line it does not accept. The option names
 * double as the words of that line, through name() and fromName(). Note text from the arguments,
 * from a stream or from a message goes through noteText(), which applies one size limit and one
 * cleanup to them.
 */
#include "commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// One command that has an option of its own. The name is written without dashes, because it serves
// both as the option and as the first word of a message.
struct CommandOption
{
    AppCommand command;
    const char* name;
    const char* description; // English; shown translated
};

// parse(), name() and fromName() all walk this table, so a new entry reaches the three together.
// The array size must grow with it, or the code does not compile. Show and Find are kept out and
// handled by name. QT_TRANSLATE_NOOP only marks the text for translators; parse() translates it at
// run time in the same context.
constexpr std::array<CommandOption, 9> commandOptions{{
    {AppCommand::NewNote, "new-note",
     QT_TRANSLATE_NOOP("CommandLine", "Make a new note, holding the text that follows (\"-\": "
                                      "the text standard input gives).")},
    {AppCommand::Hide, "hide", QT_TRANSLATE_NOOP("CommandLine", "Hide the notes.")},
    {AppCommand::Toggle, "toggle",
     QT_TRANSLATE_NOOP("CommandLine", "Hide the notes when they are shown, else show them.")},
    {AppCommand::BringToFront, "bring-to-front",
     QT_TRANSLATE_NOOP("CommandLine", "Bring the notes to the front.")},
    {AppCommand::CollapseAll, "collapse-all",
     QT_TRANSLATE_NOOP("CommandLine", "Collapse every note.")},
    {AppCommand::ExpandAll, "expand-all", QT_TRANSLATE_NOOP("CommandLine", "Expand every note.")},
    {AppCommand::Reload, "reload",
     QT_TRANSLATE_NOOP("CommandLine", "Load the notes again from the notes file.")},
    {AppCommand::Restore, "restore",
     QT_TRANSLATE_NOOP("CommandLine", "Open the list of backups to bring notes back from.")},
    {AppCommand::Quit, "quit",
     QT_TRANSLATE_NOOP("CommandLine", "Save the notes and quit the running Quillmote.")},
}};

constexpr const char* showName = "show";

// The option object for NewNote exists only in the list parse() builds, so it is searched for
// there by command.
bool newNoteSet(const QCommandLineParser& parser,
                const std::vector<std::pair<AppCommand, QCommandLineOption>>& options)
{
    return std::any_of(options.begin(), options.end(), [&parser](const auto& entry) {
        return entry.first == AppCommand::NewNote && parser.isSet(entry.second);
    });
}
constexpr const char* findName = "find";

} // namespace

namespace commandline {

// Expects the program name as the first argument, as QCommandLineParser does. It neither prints
// nor exits: help, version and errors are reported in the result for the caller to act on. After
// an early return for an error, the fields set further down keep their defaults.
CommandLine parse(const QStringList& arguments)
{
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Sticky notes for the desktop. Started while it runs, it hands "
                       "the command to the running Quillmote; without a command it "
                       "shows the notes."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption showOption(
        QString::fromLatin1(showName),
        QCoreApplication::translate("CommandLine", "Show the notes (the default)."));
    parser.addOption(showOption);
    std::vector<std::pair<AppCommand, QCommandLineOption>> options;
    for (const CommandOption& entry : commandOptions) {
        QCommandLineOption option(QString::fromLatin1(entry.name),
                                  QCoreApplication::translate("CommandLine", entry.description));
        parser.addOption(option);
        options.emplace_back(entry.command, option);
    }
    const QCommandLineOption findOption(
        QString::fromLatin1(findName),
        QCoreApplication::translate("CommandLine",
                                    "Open Find in Notes, looking for the words that follow."));
    parser.addOption(findOption);
    parser.addPositionalArgument(
        QStringLiteral("text"),
        QCoreApplication::translate("CommandLine",
                                    "With --find: the words to look for. With --new-note: the "
                                    "note's text, or \"-\" to read it from standard input (at "
                                    "most 1 MiB)."),
        QCoreApplication::translate("CommandLine", "[text]"));
    // Built after the last option is added so that it lists them all, and before parsing so that
    // it is there even when the arguments are wrong.
    result.helpText = parser.helpText();

    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    const bool find = parser.isSet(findOption);
    const QStringList words = parser.positionalArguments();
    if (find) {
        // The shell has already split the words, so they are joined by single spaces: --find red
        // car looks for "red car".
        result.findText = words.join(u' ');
    } else if (newNoteSet(parser, options) && !words.isEmpty()) {
        // Only a lone "-" means standard input; "- milk" is ordinary note text. Nothing is read
        // here: the flag leaves it to the caller.
        if (words == QStringList{QStringLiteral("-")}) {
            result.noteFromInput = true;
        } else {
            // Converted to UTF-8 because the limit counts bytes, not characters.
            NoteText note = noteText(words.join(u' ').toUtf8());
            if (note.error) {
                result.error = note.error;
                return result;
            }
            result.noteText = note.text;
        }
    } else if (!words.isEmpty()) {
        result.error = QCoreApplication::translate("CommandLine", "Unexpected argument: %1")
                           .arg(parser.positionalArguments().first());
        return result;
    }
    result.help = parser.isSet(helpOption);
    result.version = parser.isSet(versionOption);

    // Counts the different commands given. --hide --quit makes 2 and is an error, and so does
    // --show with another command, although --show sets nothing itself. The same option given
    // twice counts once.
    int given = 0;
    if (parser.isSet(showOption))
        ++given;
    if (find) {
        result.command = AppCommand::Find;
        ++given;
    }
    for (const auto& [command, option] : options) {
        if (parser.isSet(option)) {
            result.command = command;
            ++given;
        }
    }
    if (given > 1)
        result.error = QCoreApplication::translate("CommandLine", "Give at most one command.");
    return result;
}

// Commands not found in the table, Show among them, give "show".
QString name(AppCommand command)
{
    if (command == AppCommand::Find)
        return QString::fromLatin1(findName);
    for (const CommandOption& entry : commandOptions) {
        if (entry.command == command)
            return QString::fromLatin1(entry.name);
    }
    return QString::fromLatin1(showName);
}

// The reverse of name(). The match is exact, including case, and an unknown word gives nullopt.
std::optional<AppCommand> fromName(const QString& name)
{
    if (name == QLatin1String(showName))
        return AppCommand::Show;
    if (name == QLatin1String(findName))
        return AppCommand::Find;
    for (const CommandOption& entry : commandOptions) {
        if (name == QLatin1String(entry.name))
            return entry.command;
    }
    return std::nullopt;
}

} // namespace commandline

namespace commandline {

NoteText noteText(const QByteArray& bytes)
{
    NoteText result;
    // Checked before decoding, so oversized input is turned away without being converted. Exactly
    // maxNoteBytes is still accepted.
    if (bytes.size() > maxNoteBytes) {
        result.error =
            QCoreApplication::translate(
                "CommandLine", "The text for the new note is larger than %1 MiB, the most a "
                               "note made from the command line may hold; no note was made.")
                .arg(maxNoteBytes / (1024 * 1024));
        return result;
    }
    QString text = QString::fromUtf8(bytes);
    // Null characters go first, so that a "\r" and "\n" with one between them are also joined into
    // a single line break by the next step.
    text.remove(QChar(0));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Trims the end only; leading spaces may be indentation. "Milk\r\nEggs \n" becomes
    // "Milk\nEggs", and text of nothing but white space ends up empty and is refused below.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    if (text.isEmpty()) {
        result.error =
            QCoreApplication::translate("CommandLine", "No text was given; no note was made.");
        return result;
    }
    result.text = text;
    return result;
}

NoteText readNoteText(std::FILE* stream)
{
    QByteArray bytes;
    char buffer[65536];
    // The test is <= so that input of exactly the limit is followed by one more read, which shows
    // whether there is more. With < a longer input could stop right at the limit and pass as
    // complete. Reading ends soon after the limit is passed, so endless input cannot fill the
    // memory.
    while (bytes.size() <= maxNoteBytes) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream);
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    return noteText(bytes);
}

// Writes the command's name and, where there is text, a space and the text. A new note without
// text is just its name.
QString message(const CommandLine& line)
{
    QString text = name(line.command);
    if (line.command == AppCommand::Find && !line.findText.isEmpty()) {
        // One line goes over the socket.
        QString words = line.findText;
        words.replace(u'\n', u' ').replace(u'\r', u' ');
        text += u' ' + words;
    } else if (line.command == AppCommand::NewNote && !line.noteText.isEmpty()) {
        // Base64 keeps the note's line breaks while the message stays on one line: the text "Hi"
        // is sent as "new-note SGk=".
        text += u' ' + QString::fromLatin1(line.noteText.toUtf8().toBase64());
    }
    return text;
}

std::optional<Message> fromMessage(const QString& message)
{
    const qsizetype space = message.indexOf(u' ');
    // Without a space, indexOf() gives -1 and left(-1) returns the whole string, so a bare "hide"
    // is looked up as it is.
    const std::optional<AppCommand> command = fromName(message.left(space));
    if (!command)
        return std::nullopt;
    if (space < 0)
        return Message{*command, QString()};
    // Only the first space separates, so "find red car" yields the argument "red car".
    const QString argument = message.mid(space + 1);
    if (*command == AppCommand::Find)
        return Message{*command, argument};
    // Other commands take no argument; "hide now" is refused rather than treated as "hide".
    if (*command != AppCommand::NewNote)
        return std::nullopt;
    // By default Qt skips characters that are not Base64; this option makes them an error, so a
    // damaged message does not become a garbled note.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        argument.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The receiving side applies the size limit and cleanup itself and does not rely on the
    // sender. "new-note" followed by a space and nothing else decodes to empty text and is refused
    // here.
    NoteText note = noteText(decoded.decoded);
    if (note.error)
        return std::nullopt;
    return Message{*command, note.text};
}

} // namespace commandline
