/*
 * Checks what Preferences makes of its JSON settings file: the defaults, the values of a wrong
 * type, the types kept across a save, and files that cannot be read as settings. Most tests write
 * through one object and read through a fresh one on the same path, so the value compared has come
 * from the disk. The files share one temporary folder, and the tests keep apart by using different
 * file and folder names.
 */
#include "preferences.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using RawValue = std::optional<QVariant>; // nullopt: the key is absent

class TestPreferences final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingRules_data();
    void readingRules();
    void typesSurviveTheFile();
    void writesReachTheFileAtOnce();
    void unreadableFileReadsAsDefaults();
    void specialFilesAndModes_data();
    void specialFilesAndModes();

private:
    // Lives as long as the test object and is shared by the tests, so a new test needs a file name
    // no other one uses.
    QTemporaryDir m_dir;
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

// Lets a table column hold a value that may be absent, which is different from a stored value that
// is empty.
Q_DECLARE_METATYPE(RawValue)

void TestPreferences::readingRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<RawValue>("stored");
    QTest::addColumn<QVariant>("expected");

    const auto row = [](const char* name, const char* key, RawValue stored, QVariant expected) {
        QTest::newRow(name) << QString::fromLatin1(key) << stored << expected;
    };
    // 20 is the default of gridSize. Whole numbers are taken as they are, zero and negatives
    // included, without being pulled into a range.
    row("gridSize absent", "gridSize", std::nullopt, qint64(20));
    row("gridSize 0 stays 0", "gridSize", QVariant(0), qint64(0));
    row("gridSize negative kept", "gridSize", QVariant(-5), qint64(-5));
    row("gridSize 15", "gridSize", QVariant(15), qint64(15));
    // A value of another type is not converted: "40", true and 12.5 each read as the default.
    row("gridSize string", "gridSize", QVariant(QStringLiteral("40")), qint64(20));
    row("gridSize bool", "gridSize", QVariant(true), qint64(20));
    row("gridSize fraction", "gridSize", QVariant(12.5), qint64(20));
    // The keys read through boolValue() are strict: a value that is not a real boolean gives the
    // default, true for these keys. The string "no" and the integer 0 therefore read as true.
    row("magneticEdges absent", "magneticEdges", std::nullopt, true);
    row("magneticEdges false", "magneticEdges", QVariant(false), false);
    row("magneticEdges string", "magneticEdges", QVariant(QStringLiteral("no")), true);
    row("magneticEdges integer 0", "magneticEdges", QVariant(0), true);
    row("showInDock false", "showInDock", QVariant(false), false);
    row("showInMenuBar absent", "showInMenuBar", std::nullopt, true);
    row("autoUpdateCheck date", "autoUpdateCheck", QVariant(QDateTime::currentDateTimeUtc()), true);
    // The keys read through plainBool() are lenient: absent reads as false, while numbers and
    // strings are converted, so 1 and "YES" are true and 0, "no" and "0" are false.
    row("onTop absent", "onTop", std::nullopt, false);
    row("onTop true", "onTop", QVariant(true), true);
    row("onTop integer 1", "onTop", QVariant(1), true);
    row("onTop integer 0", "onTop", QVariant(0), false);
    row("onTop string YES", "onTop", QVariant(QStringLiteral("YES")), true);
    row("onTop string no", "onTop", QVariant(QStringLiteral("no")), false);
    row("launchedBefore absent", "launchedBefore", std::nullopt, false);
    row("launchedBefore string 0", "launchedBefore", QVariant(QStringLiteral("0")), false);
}

void TestPreferences::readingRules()
{
    QFETCH(QString, key);
    QFETCH(RawValue, stored);
    QFETCH(QVariant, expected);

    // The row's name becomes the file name, so no row reads what another one wrote.
    const QString path = file(QTest::currentDataTag()) + QStringLiteral(".json");
    {
        // The block ends the writer before the file is read. For an absent key nothing is set at
        // all.
        Preferences writer(path);
        if (stored)
            writer.setRaw(key.toLatin1().constData(), *stored);
    }
    // Read from a fresh object, so the value has been through the file.
    const Preferences prefs(path);
    if (key == u"gridSize") {
        QCOMPARE(prefs.intValue(prefs::gridSize), expected.toLongLong());
        return;
    }
    // A new strict boolean key in the table also needs its entry here, because the row is compared
    // only where its key matches.
    const std::array boolKeys{prefs::magneticEdges, prefs::showInDock, prefs::showInMenuBar,
                              prefs::autoUpdateCheck};
    for (const prefs::BoolKey& k : boolKeys) {
        if (key == QLatin1String(k.name))
            QCOMPARE(prefs.boolValue(k), expected.toBool());
    }
    if (key == u"onTop")
        QCOMPARE(prefs.plainBool(prefs::onTop), expected.toBool());
    if (key == u"launchedBefore")
        QCOMPARE(prefs.plainBool(prefs::launchedBefore), expected.toBool());
}

void TestPreferences::typesSurviveTheFile()
{
    const QString path = file("types.json");
    // The 890 milliseconds are there to show a loss of precision, as a time in whole seconds would
    // hide it.
    const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    {
        Preferences prefs(path);
        prefs.setDate(prefs::lastUpdateCheck, when);
        // A string that looks like a date must stay a string.
        prefs.setString(prefs::skippedVersion, when.toString(Qt::ISODateWithMs));
        // Zero and false are the values most easily mistaken for "not set". Zero must come back as
        // 0 and not as the default 20.
        prefs.setInt(prefs::gridSize, 0);
        prefs.setBool(prefs::onTop, false);
    }
    const Preferences prefs(path);
    QCOMPARE(prefs.dateValue(prefs::lastUpdateCheck), std::optional<QDateTime>(when));
    QCOMPARE(prefs.stringValue(prefs::skippedVersion),
             std::optional<QString>(when.toString(Qt::ISODateWithMs)));
    QCOMPARE(prefs.intValue(prefs::gridSize), qint64(0));
    // An absent onTop reads as false too, so contains() is what shows that the false was really
    // stored.
    QVERIFY(prefs.contains("onTop"));
    QVERIFY(!prefs.plainBool(prefs::onTop));

    // A date key holding a string, or a string key holding a date, reads as absent.
    Preferences swapped(file("swapped.json"));
    // setRaw() puts a value of the wrong type under each key, which the typed setters used above
    // would not do.
    swapped.setRaw(prefs::lastUpdateCheck.name, QStringLiteral("2026-03-04T05:06:07.890Z"));
    swapped.setRaw(prefs::skippedVersion.name, when);
    // Read while the first object is still alive, which relies on each write reaching the file at
    // once.
    const Preferences reread(file("swapped.json"));
    QCOMPARE(reread.dateValue(prefs::lastUpdateCheck), std::nullopt);
    QCOMPARE(reread.stringValue(prefs::skippedVersion), std::nullopt);
}

void TestPreferences::writesReachTheFileAtOnce()
{
    const QString path = file("flush.json");
    Preferences prefs(path);
    prefs.setBool(prefs::launchedBefore, true);
    // Another reader sees it while the writer is still alive (a kill now loses nothing).
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Looks for the exact text, so it also depends on the space the writer puts after the colon.
    QVERIFY(raw.readAll().contains("\"launchedBefore\": true"));
}

void TestPreferences::unreadableFileReadsAsDefaults()
{
    const QString path = file("broken.json");
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    raw.write("{ this is not json");
    raw.close();

    Preferences prefs(path);
    QCOMPARE(prefs.intValue(prefs::gridSize), qint64(20));
    QVERIFY(prefs.boolValue(prefs::showInDock));
    // Content that cannot be parsed must not block later saves: the new value has to replace it
    // and be readable by a fresh object.
    prefs.setInt(prefs::gridSize, 40);
    QCOMPARE(Preferences(path).intValue(prefs::gridSize), qint64(40));
}

void TestPreferences::specialFilesAndModes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("mode");        // of settings.json after a write
    QTest::addColumn<bool>("movedAside"); // the thing found there, untouched

    QTest::newRow("no file yet") << u"none"_s << 0600 << false;
    // An ordinary file keeps the mode the user gave it. In the other rows a new file is made,
    // private to the user.
    QTest::newRow("a file of the user's mode") << u"0640"_s << 0640 << false;
    QTest::newRow("a FIFO") << u"fifo"_s << 0600 << true;
    QTest::newRow("a link to a device") << u"device"_s << 0600 << true;
}

void TestPreferences::specialFilesAndModes()
{
    QFETCH(QString, setup);
    QFETCH(int, mode);
    QFETCH(bool, movedAside);

    // With this mask a file created in the ordinary way gets 0666 without 022, which is 0644. A
    // mode of 0600 thus shows that it was set on purpose. The mask belongs to the whole process,
    // so the guard restores it on early returns too.
    const mode_t oldMask = ::umask(022);
    const auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/settings.json"_s;
    if (setup == u"0640"_s) {
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("{\"gridSize\": 30}");
        existing.close();
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    } else if (setup == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (setup == u"device"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    }

    {
        // Neither a FIFO nor a device may be opened: either would never end.
        Preferences prefs(path);
        // Only the 0640 row has a value to read; in the others the default of 20 stands in.
        QCOMPARE(prefs.intValue(prefs::gridSize), qint64(setup == u"0640"_s ? 30 : 20));
        prefs.setInt(prefs::gridSize, 40);
    }
    QCOMPARE(Preferences(path).intValue(prefs::gridSize), qint64(40));
    struct stat info
    {};
    // lstat() does not follow links, so a link to the device still lying at this path would fail
    // the check for a regular file.
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    // st_mode also carries the file type; the mask leaves the permission bits.
    QCOMPARE(info.st_mode & 07777, mode_t(mode));
    // QDir leaves FIFOs and devices out of a listing unless QDir::System is given.
    const QStringList aside =
        QDir(folder).entryList({u"settings.json.unusable-*"_s}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), movedAside ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
