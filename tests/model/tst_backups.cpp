#include "backups.h"
#include "conflictcopies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QDate today(2026, 12, 16);
constexpr qint64 mb = 1024 * 1024;

// Backups given as "days ago:size in MB".
using Ages = QList<QPair<int, qint64>>;

std::vector<backups::Entry> entries(const Ages& ages)
{
    std::vector<backups::Entry> list;
    for (const auto& [ago, size] : ages)
        list.push_back({u"b%1"_s.arg(ago), today.addDays(-ago), size * mb});
    return list;
}

QList<int> agesOf(const std::vector<backups::Entry>& list)
{
    QList<int> ages;
    for (const backups::Entry& entry : list)
        ages << int(entry.day.daysTo(today));
    return ages;
}

int mode(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

NoteData note(const char* id, const QString& text)
{
    NoteData data;
    data.id = QUuid::fromString(QLatin1StringView(id));
    data.text = text;
    return data;
}

} // namespace

class TestBackups final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retention_data();
    void retention();
    void writeKeepsOneFilePerVersion();
    void restoreAddsWithoutTouchingCurrent();
    void summary();
    void conflictNames_data();
    void conflictNames();
    void conflictCopyMovesIntoMerged();
};

void TestBackups::retention_data()
{
    QTest::addColumn<Ages>("backups");
    QTest::addColumn<QList<int>>("dropped");

    QTest::newRow("all recent") << Ages{{0, 1}, {5, 1}, {13, 1}} << QList<int>{};
    QTest::newRow("old ones kept while among the newest eight")
        << Ages{{0, 1}, {30, 1}, {60, 1}} << QList<int>{};
    Ages many;
    for (int ago : {0, 1, 2, 3, 20, 21, 22, 23, 24, 25, 26})
        many << qMakePair(ago, qint64(1));
    QTest::newRow("past fourteen days and eight files: oldest go")
        << many << QList<int>{26, 25, 24};
    Ages daily;
    for (int ago = 0; ago < 16; ++ago)
        daily << qMakePair(ago, qint64(1));
    QTest::newRow("fourteen days kept beyond eight files") << daily << QList<int>{15, 14};
    QTest::newRow("over the size: oldest first")
        << Ages{{0, 90}, {1, 90}, {2, 90}, {3, 1}} << QList<int>{3, 2};
    QTest::newRow("newest kept even when alone too big") << Ages{{0, 300}, {1, 1}} << QList<int>{1};
}

void TestBackups::retention()
{
    QFETCH(Ages, backups);
    QFETCH(QList<int>, dropped);
    QCOMPARE(agesOf(backups::toDrop(entries(backups), today)), dropped);
}

void TestBackups::writeKeepsOneFilePerVersion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"Quillmote/backups"_s);
    const mode_t old = ::umask(0);
    QCOMPARE(backups::write(folder, "one", today.addDays(-1)), std::nullopt);
    ::umask(old);
    // The same bytes again make no second file.
    QCOMPARE(backups::write(folder, "one", today), std::nullopt);
    QCOMPARE(backups::list(folder).size(), 1u);
    QCOMPARE(backups::write(folder, "two", today), std::nullopt);
    const std::vector<backups::Entry> list = backups::list(folder);
    QCOMPARE(list.size(), 2u);
    QCOMPARE(list.front().day, today);
    QCOMPARE(QFileInfo(list.front().path).fileName(), u"notes-2026-12-16.json"_s);
    QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(list.back().path), 0600);
    // Nothing else is left in the folder (no temporary files).
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             2);
    // Other files in the folder are not backups and are never dropped.
    QVERIFY(!backups::dayOf(u"notes-2026-13-01.json"_s));
    QVERIFY(!backups::dayOf(u"notes.json"_s));
}

void TestBackups::restoreAddsWithoutTouchingCurrent()
{
    const NoteData kept = note("00000000-0000-4000-8000-000000000001", u"same"_s);
    const NoteData edited = note("00000000-0000-4000-8000-000000000002", u"new text"_s);
    const NoteData deleted = note("00000000-0000-4000-8000-000000000003", u"deleted"_s);
    NoteData olderEdit = edited;
    olderEdit.text = u"old text"_s;
    NoteData moved = kept;
    moved.x += 50;

    const std::vector<NoteData> restored =
        backups::toRestore({kept, edited}, {moved, olderEdit, deleted});
    QCOMPARE(restored.size(), 2u);
    QCOMPARE(restored[0].text, u"old text"_s);
    QVERIFY(restored[0].id != edited.id);
    QCOMPARE(restored[1], deleted);
    QVERIFY(backups::toRestore({kept, edited}, {kept, edited}).empty());
    // Restored once: a second time brings nothing.
    std::vector<NoteData> after{kept, edited};
    after.insert(after.end(), restored.begin(), restored.end());
    QVERIFY(backups::toRestore(after, {moved, olderEdit, deleted}).empty());
}

void TestBackups::summary()
{
    std::vector<NoteData> notes;
    for (const QString& text : {u"first\nsecond"_s, u"  padded  "_s, QString(100, u'x'), u"d"_s})
        notes.push_back(note("00000000-0000-4000-8000-000000000001", text));
    const backups::Summary summary = backups::summarize(notes);
    QCOMPARE(summary.noteCount, 4);
    QCOMPARE(summary.firstLines.size(), 3);
    QCOMPARE(summary.firstLines[0], u"first"_s);
    QCOMPARE(summary.firstLines[1], u"padded"_s);
    QCOMPARE(summary.firstLines[2].size(), 60);
}

void TestBackups::conflictNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("copy");
    QTest::newRow("syncthing") << u"notes.sync-conflict-20261216-101010-ABCDEFG.json"_s << true;
    QTest::newRow("nextcloud") << u"notes (conflicted copy 2026-12-16 101010).json"_s << true;
    QTest::newRow("owncloud") << u"notes_conflict-20261216-101010.json"_s << true;
    QTest::newRow("dropbox") << u"notes (Laptop's conflicted copy 2026-12-16).json"_s << true;
    QTest::newRow("dropbox, typographic apostrophe, numbered")
        << u"notes (Anna\u2019s conflicted copy 2026-12-16 (1)).json"_s << true;
    QTest::newRow("the file itself") << u"notes.json"_s << false;
    QTest::newRow("a launch backup") << u"notes-backup-1765880000.json"_s << false;
    QTest::newRow("another file's copy")
        << u"prefs.sync-conflict-20261216-101010-ABCDEFG.json"_s << false;
    QTest::newRow("not json") << u"notes.sync-conflict-20261216-101010-ABCDEFG.json.tmp"_s << false;
}

void TestBackups::conflictNames()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    QCOMPARE(conflictcopies::isConflictCopy(name), copy);
}

void TestBackups::conflictCopyMovesIntoMerged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = u"notes_conflict-20261216-101010.json"_s;
    for (const QString& path : {dir.filePath(name), dir.filePath(u"merged/"_s + name)}) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    QCOMPARE(conflictcopies::find(dir.path()), QStringList{dir.filePath(name)});
    QVERIFY(conflictcopies::moveToMerged(dir.filePath(name)));
    QVERIFY(conflictcopies::find(dir.path()).isEmpty());
    // The earlier merged copy of the same name is kept.
    QCOMPARE(QDir(dir.filePath(u"merged"_s)).entryList(QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
