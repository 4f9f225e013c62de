#include "commandline.h"

#include <QCoreApplication>
#include <QTest>

class TestCommandLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void namesRoundTrip();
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
    row("--quit", {QStringLiteral("--quit")}, AppCommand::Quit);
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

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
