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
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");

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
    row("text without --find", {QStringLiteral("milk")}, AppCommand::Show, true);
    row("--find and another command", {QStringLiteral("--find"), QStringLiteral("--hide")},
        AppCommand::Find, true);
    row("--help", {QStringLiteral("--help")}, AppCommand::Show, false, true);
    row("-h", {QStringLiteral("-h")}, AppCommand::Show, false, true);
    row("--version", {QStringLiteral("--version")}, AppCommand::Show, false, false, true);
    row("unknown option", {QStringLiteral("--frobnicate")}, AppCommand::Show, true);
    row("stray argument", {QStringLiteral("notes.txt")}, AppCommand::Show, true);
    row("two commands", {QStringLiteral("--hide"), QStringLiteral("--quit")}, AppCommand::Quit,
        true);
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
    if (!error)
        QCOMPARE(int(line.command), command);
    QCOMPARE(line.help, help);
    QCOMPARE(line.version, version);
    QVERIFY(line.helpText.contains(QStringLiteral("--bring-to-front")));
}

void TestCommandLine::namesRoundTrip()
{
    for (int i = int(AppCommand::Show); i <= int(AppCommand::Quit); ++i) {
        const auto command = AppCommand(i);
        QCOMPARE(commandline::fromName(commandline::name(command)), std::optional(command));
        // What goes over the socket is what the command line accepts.
        const CommandLine line = commandline::parse(
            {QStringLiteral("quillmote"), QStringLiteral("--") + commandline::name(command)});
        QCOMPARE(int(line.command), i);
    }
    QCOMPARE(commandline::fromName(QStringLiteral("rm -rf")), std::nullopt);
    QCOMPARE(commandline::fromName(QString()), std::nullopt);
}

void TestCommandLine::findTextTravels_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing to find") << QStringList{u"--find"_s} << QString();
    QTest::newRow("one word") << QStringList{u"--find"_s, u"needle"_s} << u"needle"_s;
    QTest::newRow("words after the option")
        << QStringList{u"--find"_s, u"café"_s, u"crème"_s} << u"café crème"_s;
    QTest::newRow("words before the option") << QStringList{u"two"_s, u"--find"_s} << u"two"_s;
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
    QVERIFY(!sent.contains(u'\n'));
    const std::optional<commandline::Message> received = commandline::fromMessage(sent.trimmed());
    QVERIFY(received);
    QCOMPARE(received->command, AppCommand::Find);
    QCOMPARE(received->findText, text);
    // Only Find carries words.
    QCOMPARE(commandline::fromMessage(u"quit now"_s), std::nullopt);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
