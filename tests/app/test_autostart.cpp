/*
 * Tests the desktop entry that starts the program at login, using real files under a temporary
 * configuration folder. Tests either call enable() and disable() and inspect the file's text, or
 * write an entry by hand and ask isEnabled() about it. The temporary folder and the
 * XDG_CONFIG_HOME variable are shared by the whole run, so init() has to put both back in order
 * before each test.
 */
#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    // Gives an empty string when the entry can't be opened, so a missing file fails the caller's
    // comparison instead of stopping here.
    QString entryText() const
    {
        QFile file(autostart::entryPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. Setting the variable again
    // matters because entryPathFollowsXdgConfigHome() leaves it changed. The result of remove() is
    // ignored since there is often no entry yet, and the autostart folder itself may stay behind.
    void init()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        QFile::remove(autostart::entryPath());
    }

    void entryPathFollowsXdgConfigHome()
    {
        QCOMPARE(autostart::entryPath(), m_config.path() + u"/autostart/quillmote.desktop"_s);
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(autostart::entryPath(),
                 QDir::homePath() + u"/.config/autostart/quillmote.desktop"_s);
        // The XDG base directory rules say a relative path must be ignored, so the result is the
        // same as with the variable unset.
        qputenv("XDG_CONFIG_HOME", "relative/config");
        QCOMPARE(autostart::entryPath(),
                 QDir::homePath() + u"/.config/autostart/quillmote.desktop"_s);
    }

    void execArgumentQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << u"/usr/bin/quillmote"_s << u"\"/usr/bin/quillmote\""_s;
        QTest::newRow("space") << u"/opt/My Apps/quillmote"_s << u"\"/opt/My Apps/quillmote\""_s;
        // Two layers of escaping add up: quoting for Exec turns $ into \$, then the desktop file's
        // string escaping doubles that backslash. The file therefore holds \\$, which takes four
        // backslashes in this C++ literal.
        QTest::newRow("dollar") << u"/opt/a$b"_s << u"\"/opt/a\\\\$b\""_s;
        QTest::newRow("double quote") << u"/opt/a\"b"_s << u"\"/opt/a\\\\\"b\""_s;
        QTest::newRow("backtick") << u"/opt/a`b"_s << u"\"/opt/a\\\\`b\""_s;
        // One backslash becomes two through quoting and four through string escaping.
        QTest::newRow("backslash") << u"/opt/a\\b"_s << u"\"/opt/a\\\\\\\\b\""_s;
        // A single % would start a field code such as %f in an Exec line, so it is doubled.
        QTest::newRow("percent") << u"/opt/100%/q"_s << u"\"/opt/100%%/q\""_s;
    }
    void execArgumentQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(autostart::execArgument(path), exec);
    }

    void enableWritesValidEntryAndDisableRemovesIt()
    {
        QVERIFY(!autostart::isEnabled());
        // The space and the dollar sign make this path depend on both the quotes and the escaping.
        const QString program = u"/opt/Note Apps/quill$mote"_s;
        QCOMPARE(autostart::enable(program), std::nullopt);
        QVERIFY(autostart::isEnabled());
        const QString text = entryText();
        QVERIFY(text.startsWith(u"[Desktop Entry]\n"_s));
        // The line feeds at both ends pin the whole Exec line, so extra arguments would fail the
        // check.
        QVERIFY2(text.contains(u"\nExec=\"/opt/Note Apps/quill\\\\$mote\"\n"_s), qPrintable(text));

        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        // The validator is optional: without it on the machine this step is skipped and the test
        // can still pass.
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {autostart::entryPath()});
            QVERIFY(validate.waitForFinished());
            QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        }

        // Enabling again replaces the entry, it never appends.
        QCOMPARE(autostart::enable(u"/usr/bin/quillmote"_s), std::nullopt);
        QCOMPARE(entryText().count(u"[Desktop Entry]"_s), 1);
        QVERIFY(entryText().contains(u"\nExec=\"/usr/bin/quillmote\"\n"_s));

        QCOMPARE(autostart::disable(), std::nullopt);
        QVERIFY(!QFile::exists(autostart::entryPath()));
        QVERIFY(!autostart::isEnabled());
        QCOMPARE(autostart::disable(), std::nullopt); // nothing left to remove
    }

    void enableDefaultsToRunningProgram()
    {
        QCOMPARE(autostart::enable(), std::nullopt);
        // The expected line is built with execArgument(), so the check holds wherever the test
        // binary was built.
        QVERIFY(entryText().contains(
            u"\nExec="_s + autostart::execArgument(QCoreApplication::applicationFilePath()) +
            u'\n'));
    }

    void switchedOffEntriesAreNotEnabled_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nExec=quillmote\n")
                              << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=quillmote\nHidden=true\n")
                                << false;
        QTest::newRow("gnome off")
            << QByteArray("[Desktop Entry]\nExec=quillmote\nX-GNOME-Autostart-enabled=false\n")
            << false;
        // Hidden counts only inside [Desktop Entry]; the same key in an action's group leaves the
        // entry enabled.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nExec=quillmote\n[Desktop Action x]\nHidden=true\n")
            << true;
    }
    void switchedOffEntriesAreNotEnabled()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        // QFile does not create missing folders, so the open below would fail without this.
        QVERIFY(QDir().mkpath(m_config.path() + u"/autostart"_s));
        QFile file(autostart::entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(entry);
        // Closing flushes the bytes to disk before isEnabled() reads the file.
        file.close();
        QCOMPARE(autostart::isEnabled(), enabled);
    }

    // A file where the autostart folder should be: works even for root.
    void unwritableFolderGivesError()
    {
        QFile blocker(m_config.path() + u"/autostart"_s);
        // Earlier tests can leave a real folder here, and a file of the same name can't be opened
        // for writing until it is gone.
        QDir(m_config.path() + u"/autostart"_s).removeRecursively();
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto error = autostart::enable(u"/usr/bin/quillmote"_s);
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QVERIFY(!autostart::isEnabled());
        // The folder is shared with the other tests, which could not create their entry while this
        // file is in the way.
        QVERIFY(blocker.remove());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
