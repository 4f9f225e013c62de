/*
 * Tests how arguments become a command and how that command reaches a running instance. parse()
 * turns the argument list into a CommandLine, message() packs it into a single line, and
 * fromMessage() unpacks that line on the other side, so several tests follow a value through all
 * three. Note text from standard input takes a separate path, through noteText() for bytes already
 * in memory and readNoteText() for a stream. Each _data function fills the rows for the test that
 * shares its name.
 */
#include "commandline.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCommandLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void namesRoundTrip();
    void findTextTravels_data();
    void findTextTravels();
    void newNoteText_data();
    void newNoteText();
    void noteTextFromBytes_data();
    void noteTextFromBytes();
    void readsAtMostTheLimit();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");

    // Puts the program name in front, because parse() takes the full argument list as a program
    // receives it. The defaults describe a plain success, so rows name only the flags that differ.
    const auto row = [](const char* name, QStringList args, AppCommand command, bool error = false,
                        bool help = false, bool version = false) {
        args.prepend(QStringLiteral("quillmote"));
        QTest::newRow(name) << args << int(command) << error << help << version;
    };
    row("nothing shows", {}, AppCommand::Show);
    row("--show", {QStringLiteral("--show")}, AppCommand::Show);
    row("--new-note", {QStringLiteral("--new-note")}, AppCommand::NewNote);
    row("--hide", {QStringLiteral("--hide")}, AppCommand::Hide);
    row("--toggle", {QStringLiteral("--toggle")}, AppCommand::Toggle);
    row("--bring-to-front", {QStringLiteral("--bring-to-front")}, AppCommand::BringToFront);
    row("--collapse-all", {QStringLiteral("--collapse-all")}, AppCommand::CollapseAll);
    row("--expand-all", {QStringLiteral("--expand-all")}, AppCommand::ExpandAll);
    row("--reload", {QStringLiteral("--reload")}, AppCommand::Reload);
    row("--restore", {QStringLiteral("--restore")}, AppCommand::Restore);
    row("--quit", {QStringLiteral("--quit")}, AppCommand::Quit);
    row("--find alone", {QStringLiteral("--find")}, AppCommand::Find);
    row("--find with words", {QStringLiteral("--find"), QStringLiteral("milk")}, AppCommand::Find);
    // Loose words are accepted only beside an option that takes text; here the command would be
    // Show, which takes none.
    row("text without --find", {QStringLiteral("milk")}, AppCommand::Show, true);
    row("--find and another command", {QStringLiteral("--find"), QStringLiteral("--hide")},
        AppCommand::Find, true);
    row("--help", {QStringLiteral("--help")}, AppCommand::Show, false, true);
    row("-h", {QStringLiteral("-h")}, AppCommand::Show, false, true);
    row("--version", {QStringLiteral("--version")}, AppCommand::Show, false, false, true);
    row("unknown option", {QStringLiteral("--frobnicate")}, AppCommand::Show, true);
    row("stray argument", {QStringLiteral("notes.txt")}, AppCommand::Show, true);
    // Two different commands conflict. The Quit given here is never compared, because parse()
    // skips the command on rows that expect an error.
    row("two commands", {QStringLiteral("--hide"), QStringLiteral("--quit")}, AppCommand::Quit,
        true);
    // Repeating one command is not a conflict, so this row expects success.
    row("the same twice", {QStringLiteral("--reload"), QStringLiteral("--reload")},
        AppCommand::Reload);
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QFETCH(bool, error);
    QFETCH(bool, help);
    QFETCH(bool, version);

    const CommandLine line = commandline::parse(arguments);
    QCOMPARE(line.error.has_value(), error);
    // After an error the command has no agreed value, so it is checked only on success.
    if (!error)
        QCOMPARE(int(line.command), command);
    QCOMPARE(line.help, help);
    QCOMPARE(line.version, version);
    // The help text has to be filled in on each row, including those that fail, so that it can be
    // shown beside an error.
    QVERIFY(line.helpText.contains(QStringLiteral("--bring-to-front")));
}

void TestCommandLine::namesRoundTrip()
{
    // Walks the enum by number, which needs Show to come first, Quit last and no gaps between. A
    // command added after Quit would go untested, so new ones belong before it.
    for (int i = int(AppCommand::Show); i <= int(AppCommand::Quit); ++i) {
        const auto command = AppCommand(i);
        QCOMPARE(commandline::fromName(commandline::name(command)), std::optional(command));
        // What goes over the socket is what the command line accepts.
        const CommandLine line = commandline::parse(
            {QStringLiteral("quillmote"), QStringLiteral("--") + commandline::name(command)});
        QCOMPARE(int(line.command), i);
    }
    // A name that is unknown or empty must give no command at all, rather than fall back to Show
    // as an empty command line does.
    QCOMPARE(commandline::fromName(QStringLiteral("rm -rf")), std::nullopt);
    QCOMPARE(commandline::fromName(QString()), std::nullopt);
}

void TestCommandLine::findTextTravels_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing to find") << QStringList{u"--find"_s} << QString();
    QTest::newRow("one word") << QStringList{u"--find"_s, u"needle"_s} << u"needle"_s;
    // Separate arguments are joined with one space, so café and crème arrive as "café crème".
    QTest::newRow("words after the option")
        << QStringList{u"--find"_s, u"café"_s, u"crème"_s} << u"café crème"_s;
    // Position does not matter: a word before the option counts as search text too.
    QTest::newRow("words before the option") << QStringList{u"two"_s, u"--find"_s} << u"two"_s;
    // A search is a single line, so the break is given up here, while note text has to keep its
    // breaks.
    QTest::newRow("a line break becomes a space")
        << QStringList{u"--find"_s, u"a\nb"_s} << u"a b"_s;
}

void TestCommandLine::findTextTravels()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    arguments.prepend(u"quillmote"_s);
    const CommandLine line = commandline::parse(arguments);
    QVERIFY(!line.error);
    QCOMPARE(line.command, AppCommand::Find);
    // What the running instance gets back from the one line sent to it.
    const QString sent = commandline::message(line);
    // The receiver takes one line per message, so a line feed inside it would cut the text short.
    QVERIFY(!sent.contains(u'\n'));
    // Trimming copies what the receiver does to the line. With nothing to find, the command must
    // still be recognised once any space at the end is gone.
    const std::optional<commandline::Message> received = commandline::fromMessage(sent.trimmed());
    QVERIFY(received);
    QCOMPARE(received->command, AppCommand::Find);
    QCOMPARE(received->text, text);
    // Only Find carries words.
    QCOMPARE(commandline::fromMessage(u"quit now"_s), std::nullopt);
}

// --new-note TEXT…: the words become the note's text, "-" reads standard input,
// and the text travels to a running instance in its one line.
void TestCommandLine::newNoteText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromInput");
    QTest::addColumn<bool>("error");
    QTest::newRow("no text: an empty note")
        << QStringList{u"--new-note"_s} << QString() << false << false;
    QTest::newRow("words joined") << QStringList{u"--new-note"_s, u"buy"_s, u"milk"_s}
                                  << u"buy milk"_s << false << false;
    // Line feeds, tabs and characters beyond ASCII must come through unchanged. As the message
    // itself may hold no line feed, it has to carry the text in an encoded form.
    QTest::newRow("lines and accents") << QStringList{u"--new-note"_s, u"Grüße\n\tan alle 😀"_s}
                                       << u"Grüße\n\tan alle 😀"_s << false << false;
    QTest::newRow("words first") << QStringList{u"call"_s, u"--new-note"_s} << u"call"_s << false
                                 << false;
    // parse() only raises the flag and leaves the text empty; it does not read the input itself.
    QTest::newRow("dash reads standard input")
        << QStringList{u"--new-note"_s, u"-"_s} << QString() << true << false;
    // The dash is special only when it is the sole word; among others it is joined in like them,
    // giving "a - b".
    QTest::newRow("dash among words is a word")
        << QStringList{u"--new-note"_s, u"a"_s, u"-"_s, u"b"_s} << u"a - b"_s << false << false;
    // An empty argument that was given is an error, unlike no argument at all, which asks for an
    // empty note.
    QTest::newRow("empty text") << QStringList{u"--new-note"_s, u""_s} << QString() << false
                                << true;
    QTest::newRow("only spaces") << QStringList{u"--new-note"_s, u"  \n"_s} << QString() << false
                                 << true;
    // Each x takes one byte in UTF-8, so this is exactly one byte over the limit.
    QTest::newRow("too long") << QStringList{u"--new-note"_s,
                                             QString(commandline::maxNoteBytes + 1, u'x')}
                              << QString() << false << true;
}

void TestCommandLine::newNoteText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QFETCH(bool, fromInput);
    QFETCH(bool, error);
    arguments.prepend(u"quillmote"_s);
    const CommandLine line = commandline::parse(arguments);
    QCOMPARE(line.error.has_value(), error);
    // The remaining fields and the message are meaningful only for a command line that was
    // accepted.
    if (error)
        return;
    QCOMPARE(line.command, AppCommand::NewNote);
    QCOMPARE(line.noteText, text);
    QCOMPARE(line.noteFromInput, fromInput);

    const QString sent = commandline::message(line);
    // This matters most for the row with several lines: its line feed must be absent here and yet
    // be back in the received text.
    QVERIFY(!sent.contains(u'\n'));
    // The running instance trims the line it reads.
    const std::optional<commandline::Message> received = commandline::fromMessage(sent.trimmed());
    QVERIFY(received);
    QCOMPARE(received->command, AppCommand::NewNote);
    QCOMPARE(received->text, text);
}

void TestCommandLine::noteTextFromBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // a part of the error, empty for none
    QTest::newRow("echo's line feed goes")
        << QByteArray("buy milk\n") << u"buy milk"_s << QString();
    // Each CR LF pair becomes one line feed and whitespace at the end is cut, but the two leading
    // spaces stay, since indentation is part of the note.
    QTest::newRow("inner lines stay")
        << QByteArray("  a\r\n\r\nb\t\n\n") << u"  a\n\nb"_s << QString();
    // Each bad byte gives one replacement character: one for \xe9 and two for \xff\xfe. The text
    // is kept rather than refused.
    QTest::newRow("invalid UTF-8 replaced")
        << QByteArray("caf\xe9 \xff\xfe ok") << u"caf\ufffd \ufffd\ufffd ok"_s << QString();
    // The explicit length of 3 is needed, as the constructor would otherwise stop at the NUL and
    // see only "a".
    QTest::newRow("NUL dropped") << QByteArray("a\0b", 3) << u"ab"_s << QString();
    QTest::newRow("empty") << QByteArray() << QString() << u"No text"_s;
    QTest::newRow("blank") << QByteArray(" \n\t\r\n") << QString() << u"No text"_s;
    // The limit is inclusive: this many bytes pass, and the next row with one more is refused.
    QTest::newRow("exactly the limit") << QByteArray(commandline::maxNoteBytes, 'x')
                                       << QString(commandline::maxNoteBytes, u'x') << QString();
    QTest::newRow("a byte more") << QByteArray(commandline::maxNoteBytes + 1, 'x') << QString()
                                 << u"1 MiB"_s;
}

void TestCommandLine::noteTextFromBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, error);
    const commandline::NoteText note = commandline::noteText(bytes);
    // An empty string in the error column means success is expected, so the two sides must agree
    // before either value is looked at.
    QCOMPARE(note.error.has_value(), !error.isEmpty());
    if (note.error)
        QVERIFY2(note.error->contains(error), qPrintable(*note.error));
    else
        QCOMPARE(note.text, text);
}

// Ten megabytes on standard input: refused, naming the limit, after reading
// little more than the limit.
void TestCommandLine::readsAtMostTheLimit()
{
    // A temporary file stands in for standard input; it is deleted when closed.
    std::FILE* input = std::tmpfile();
    QVERIFY(input != nullptr);
    const QByteArray chunk(1024 * 1024, 'y');
    for (int i = 0; i < 10; ++i)
        QCOMPARE(std::fwrite(chunk.constData(), 1, std::size_t(chunk.size()), input),
                 std::size_t(chunk.size()));
    // Goes back to the start for reading. C also requires a reposition between writing to a stream
    // and reading from it.
    std::rewind(input);
    const commandline::NoteText note = commandline::readNoteText(input);
    QVERIFY(note.error);
    QVERIFY(note.error->contains(u"1 MiB"_s));
    // The position shows how much was consumed. Reading all ten chunks before checking the size
    // would end far beyond twice the limit.
    QVERIFY(std::ftell(input) < 2 * commandline::maxNoteBytes);
    std::fclose(input);

    std::FILE* small = std::tmpfile();
    QVERIFY(small != nullptr);
    // Shows that a short stream gets the same clean-up as bytes in memory: the closing line feed
    // is dropped.
    std::fputs("from a pipe\n", small);
    std::rewind(small);
    QCOMPARE(commandline::readNoteText(small).text, u"from a pipe"_s);
    std::fclose(small);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
