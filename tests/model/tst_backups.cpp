/*
 * Tests how dated backups of the notes are written, thinned out and restored, and which file names
 * count as conflict copies left by sync services. The retention rows work on entries made up in
 * memory, while the write tests fill a temporary folder and read it back through backups::list().
 * Times are passed in and counted from one fixed day, so results do not depend on the clock. Each
 * test builds its own notes and folders, and they can run in any order.
 */
#include "backups.h"
#include "conflictcopies.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The expected file names below spell this date out, so changing it means changing them too.
const QDate today(2026, 12, 16);
constexpr qint64 mb = 1024 * 1024;

// Local time, days from today at an hour.
QDateTime at(int days, int hour, int minute = 0)
{
    // For example, at(-1, 9) is 2026-12-15 at 09:00.
    return QDateTime(today.addDays(days), QTime(hour, minute));
}

// Backups given as "days ago:size in MB".
using Ages = QList<QPair<int, qint64>>;

// Keeps the order given, and the rows list the newest first, as backups::list() does. The pair {5,
// 2} becomes an entry "b5" of 2026-12-11 with 2 MB. No such file exists, so toDrop() has to decide
// from the entries alone.
std::vector<backups::Entry> entries(const Ages& ages)
{
    std::vector<backups::Entry> list;
    for (const auto& [ago, size] : ages)
        list.push_back({u"b%1"_s.arg(ago), today.addDays(-ago), size * mb, {}, 0});
    return list;
}

// Turns entries back into ages without sorting, so a comparison also checks the order in which
// backups are dropped. The day 2026-12-14 gives 2.
QList<int> agesOf(const std::vector<backups::Entry>& list)
{
    QList<int> ages;
    for (const backups::Entry& entry : list)
        ages << int(entry.day.daysTo(today));
    return ages;
}

// Returns only the permission bits, without the file type. A path that cannot be read gives -1,
// which equals no permission value, so the comparison with it fails.
int mode(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The id is given by the caller so that two lists can hold versions of the same note.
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
    void writeNeverReplaces_data();
    void writeNeverReplaces();
    void retentionCountsLaterCopies();
    void restoreAddsWithoutTouchingCurrent();
    void summary();
    void conflictNames_data();
    void conflictNames();
    void conflictCopyMovesIntoMerged();
};

// Dropped ages are listed oldest first, the order toDrop() must return them in.
void TestBackups::retention_data()
{
    QTest::addColumn<Ages>("backups");
    QTest::addColumn<QList<int>>("dropped");

    QTest::newRow("all recent") << Ages{{0, 1}, {5, 1}, {13, 1}} << QList<int>{};
    QTest::newRow("old ones kept while among the newest eight")
        << Ages{{0, 1}, {30, 1}, {60, 1}} << QList<int>{};
    Ages many;
    // Eleven files: the newest eight are 0 to 3 and 20 to 23 days old. The other three are past
    // both limits and go.
    for (int ago : {0, 1, 2, 3, 20, 21, 22, 23, 24, 25, 26})
        many << qMakePair(ago, qint64(1));
    QTest::newRow("past fourteen days and eight files: oldest go")
        << many << QList<int>{26, 25, 24};
    Ages daily;
    // Ages 0 to 13 make up the fourteen days, today included. Ages 14 and 15 are outside them and
    // also outside the newest eight.
    for (int ago = 0; ago < 16; ++ago)
        daily << qMakePair(ago, qint64(1));
    QTest::newRow("fourteen days kept beyond eight files") << daily << QList<int>{15, 14};
    // The sizes add up to 271 MB. Dropping the oldest leaves 270, still too much, and dropping the
    // next leaves 180, which fits. Age does not protect them here: all four are recent.
    QTest::newRow("over the size: oldest first")
        << Ages{{0, 90}, {1, 90}, {2, 90}, {3, 1}} << QList<int>{3, 2};
    // The 300 MB file exceeds the limit by itself, yet dropping it would leave no backup of the
    // latest state.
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
    // Neither level of this path exists yet, so write() has to create both.
    const QString folder = dir.filePath(u"Quillmote/backups"_s);
    // With an empty umask the system takes no permissions away, so the private modes checked below
    // must come from write() itself. The umask belongs to the whole process and is put back right
    // after the write.
    const mode_t old = ::umask(0);
    QCOMPARE(backups::write(folder, "one", at(-1, 9)), std::nullopt);
    ::umask(old);
    // The same bytes again make no second file.
    QCOMPARE(backups::write(folder, "one", at(0, 9)), std::nullopt);
    // The unchanged bytes were compared with yesterday's backup, so a new day alone does not make
    // a new file.
    QCOMPARE(backups::list(folder).size(), 1u);
    QCOMPARE(backups::write(folder, "two", at(0, 9)), std::nullopt);
    const std::vector<backups::Entry> list = backups::list(folder);
    QCOMPARE(list.size(), 2u);
    // The newest backup comes first, so front() is today's "two" and back() is yesterday's "one".
    QCOMPARE(list.front().day, today);
    QCOMPARE(QFileInfo(list.front().path).fileName(), u"notes-2026-12-16.json"_s);
    QCOMPARE(mode(folder), 0700);
    // This is the file written while the umask was empty.
    QCOMPARE(mode(list.back().path), 0600);
    // Nothing else is left in the folder (no temporary files).
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
             2);
    // Other files in the folder are not backups and are never dropped.
    QVERIFY(!backups::dayOf(u"notes-2026-13-01.json"_s));
    QVERIFY(!backups::dayOf(u"notes.json"_s));
    // The part after the date is read as a time, and hour 25 does not exist. In the next name the
    // time is valid but a counter of 0 is refused, while the 3 in the last one is accepted.
    QVERIFY(!backups::dayOf(u"notes-2026-12-16-250000.json"_s));
    QVERIFY(!backups::dayOf(u"notes-2026-12-16-101010-0.json"_s));
    QCOMPARE(backups::dayOf(u"notes-2026-12-16-101010-3.json"_s), today);
}

// Each write: the day relative to today, the hour, and the bytes; then every
// backup's name with what it holds.
struct BackupWrite
{
    int days;
    int hour;
    QByteArray bytes;
};
using BackupWrites = QList<BackupWrite>;
using Held = QMap<QString, QByteArray>;

// The rows show how a name is chosen: the first backup of a day has the date alone, a later one
// adds its time, and a counter starting at 2 follows if that name is taken as well.
void TestBackups::writeNeverReplaces_data()
{
    QTest::addColumn<BackupWrites>("writes");
    QTest::addColumn<Held>("held");

    // A second start the same day backs up the file it finds: the morning's
    // copy (which may hold a note deleted since) stays.
    QTest::newRow("second start of the day")
        << BackupWrites{{0, 8, "morning"}, {0, 15, "afternoon"}}
        << Held{{u"notes-2026-12-16.json"_s, "morning"},
                {u"notes-2026-12-16-150000.json"_s, "afternoon"}};
    QTest::newRow("second start, nothing changed") << BackupWrites{{0, 8, "same"}, {0, 15, "same"}}
                                                   << Held{{u"notes-2026-12-16.json"_s, "same"}};
    // The third write equals the 08:00 copy and not the newest one, so comparing with the latest
    // backup alone would not be enough.
    QTest::newRow("a version of the day seen before is not copied again")
        << BackupWrites{{0, 8, "a"}, {0, 9, "b"}, {0, 10, "a"}}
        << Held{{u"notes-2026-12-16.json"_s, "a"}, {u"notes-2026-12-16-090000.json"_s, "b"}};
    // The third write falls on the 15th again, where the plain name is taken, so it gets 100000
    // added. Neither jump of the clock may overwrite what a day already holds.
    QTest::newRow("clock set back a day, then forward")
        << BackupWrites{{-1, 9, "yesterday"},
                        {0, 9, "today"},
                        {-1, 10, "clock back"},
                        {0, 11, "clock forward"}}
        << Held{{u"notes-2026-12-15.json"_s, "yesterday"},
                {u"notes-2026-12-16.json"_s, "today"},
                {u"notes-2026-12-15-100000.json"_s, "clock back"},
                {u"notes-2026-12-16-110000.json"_s, "clock forward"}};
    QTest::newRow("clock stuck on one second")
        << BackupWrites{{0, 9, "one"}, {0, 9, "two"}, {0, 9, "three"}}
        << Held{{u"notes-2026-12-16.json"_s, "one"},
                {u"notes-2026-12-16-090000.json"_s, "two"},
                {u"notes-2026-12-16-090000-2.json"_s, "three"}};
}

void TestBackups::writeNeverReplaces()
{
    QFETCH(BackupWrites, writes);
    QFETCH(Held, held);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const BackupWrite& write : writes)
        QCOMPARE(backups::write(dir.path(), write.bytes, at(write.days, write.hour)), std::nullopt);
    // Keyed by file name, so the order in which list() returns the entries plays no part in this
    // comparison.
    Held found;
    for (const backups::Entry& entry : backups::list(dir.path())) {
        QFile file(entry.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        found.insert(QFileInfo(entry.path).fileName(), file.readAll());
    }
    QCOMPARE(found, held);
    // Counts the files directly, hidden ones included, because list() would not show a leftover
    // that is not named like a backup.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), held.size());
}

void TestBackups::retentionCountsLaterCopies()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three copies a day for six weeks: those of the last fourteen days stay,
    // older ones go, the same rule for later copies as for the day's first.
    for (int days = -41; days <= 0; ++days) {
        // The bytes hold the day and hour, such as "-41 8", so no write is skipped as a repeat.
        // Nothing here calls toDrop(): write() itself has to remove the old backups.
        for (int hour : {8, 12, 18})
            QCOMPARE(
                backups::write(dir.path(), u"%1 %2"_s.arg(days).arg(hour).toUtf8(), at(days, hour)),
                std::nullopt);
    }
    const std::vector<backups::Entry> list = backups::list(dir.path());
    QCOMPARE(list.size(), std::size_t(3 * backups::keepDays));
    QCOMPARE(list.front().day, today);
    // The day's last copy carries its time in its name and comes first.
    QCOMPARE(list.front().time, QTime(18, 0));
    // The kept days include today, so with fourteen of them the oldest is 13 days back,
    // 2026-12-03.
    QCOMPARE(list.back().day, today.addDays(1 - backups::keepDays));
    // The 08:00 copy was the first of its day, so its name has no time. An invalid QTime compares
    // below every valid one, which puts it after the 18:00 and 12:00 copies.
    QVERIFY(!list.back().time.isValid());
    QVERIFY(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.day != b.day ? a.day > b.day : a.time > b.time;
    }));
}

// The current list holds two notes. The backup holds the first one moved, the second with older
// text, and a third that is no longer in the current list.
void TestBackups::restoreAddsWithoutTouchingCurrent()
{
    const NoteData kept = note("00000000-0000-4000-8000-000000000001", u"same"_s);
    const NoteData edited = note("00000000-0000-4000-8000-000000000002", u"new text"_s);
    const NoteData deleted = note("00000000-0000-4000-8000-000000000003", u"deleted"_s);
    NoteData olderEdit = edited;
    olderEdit.text = u"old text"_s;
    // Only the position differs, which must not count as an edit: this note is not brought back.
    NoteData moved = kept;
    moved.x += 50;

    const std::vector<NoteData> restored =
        backups::toRestore({kept, edited}, {moved, olderEdit, deleted});
    QCOMPARE(restored.size(), 2u);
    QCOMPARE(restored[0].text, u"old text"_s);
    // The older text comes back as a note of its own. With the same id it would clash with the
    // edited note, which stays as it is.
    QVERIFY(restored[0].id != edited.id);
    // No current note has this id, so the deleted note returns unchanged, id included.
    QCOMPARE(restored[1], deleted);
    QVERIFY(backups::toRestore({kept, edited}, {kept, edited}).empty());
    // Restored once: a second time brings nothing.
    std::vector<NoteData> after{kept, edited};
    // The restored older text now has an id the backup does not know, so it must be recognised by
    // its content. Matching ids alone would add another copy at each restore.
    after.insert(after.end(), restored.begin(), restored.end());
    QVERIFY(backups::toRestore(after, {moved, olderEdit, deleted}).empty());
}

void TestBackups::summary()
{
    std::vector<NoteData> notes;
    // All four notes share one id and are still counted separately. Only the first three supply a
    // line: cut at the line break, trimmed of spaces, and shortened from 100 characters to 60.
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
    // Syncthing: syncthing/syncthing lib/model/folder_sendrecv.go, conflictName();
    // docs.syncthing.net/users/faq.html ("What if there is a conflict?").
    QTest::newRow("syncthing") << u"notes.sync-conflict-20261216-101010-ABCDEFG.json"_s << true;
    QTest::newRow("syncthing before device ids")
        << u"notes.sync-conflict-20261216-101010.json"_s << true;
    // Nextcloud: nextcloud/desktop src/common/utility.cpp, makeConflictFileName()
    // (the account's name where the server takes uploaded conflicts).
    QTest::newRow("nextcloud") << u"notes (conflicted copy 2026-12-16 101010).json"_s << true;
    QTest::newRow("nextcloud with account")
        << u"notes (conflicted copy anna 2026-12-16 101010).json"_s << true;
    QTest::newRow("nextcloud with e-mail account")
        << u"notes (conflicted copy anna.berg@example.org 2026-12-16 101010).json"_s << true;
    // ownCloud: doc.owncloud.com/desktop/next/conflicts.html; the older
    // "_conflict-" form is what Utility::isConflictFile() above still accepts.
    QTest::newRow("owncloud") << u"notes (conflicted copy 2026-04-10 093612).json"_s << true;
    QTest::newRow("owncloud, nextcloud older form")
        << u"notes_conflict-20261216-101010.json"_s << true;
    QTest::newRow("older form with account")
        << u"notes_conflict-anna-20261216-101010.json"_s << true;
    // Dropbox: help.dropbox.com/organize/conflicted-copy.
    QTest::newRow("dropbox") << u"notes (Laptop's conflicted copy 2026-12-16).json"_s << true;
    QTest::newRow("dropbox, typographic apostrophe, numbered")
        << u"notes (Anna\u2019s conflicted copy 2026-12-16 (1)).json"_s << true;
    // Seafile: haiwen/seafile common/vc-common.c, gen_conflict_path() (the older
    // form); newer clients put "SFConflict" before the modifier.
    QTest::newRow("seafile") << u"notes (SFConflict anna@example.org 2026-12-16-10-10-10).json"_s
                             << true;
    // Without a marker word, the account followed by a full date and time is what identifies this
    // form; a date alone, as in a user's dated copy below, is not enough.
    QTest::newRow("seafile older")
        << u"notes (anna@example.org 2026-12-16-10-10-10).json"_s << true;
    // Resilio Sync: help.resilio.com/hc/en-us/articles/204753629-Conflict-files-in-Sync.
    QTest::newRow("resilio") << u"notes.Conflict.json"_s << true;
    QTest::newRow("resilio numbered") << u"notes.Conflict2.json"_s << true;
    QTest::newRow("resilio numbered, spaced") << u"notes.Conflict 3.json"_s << true;
    // pCloud: help.pcloud.com/article/files-not-recommended-for-sync-backup-or-uploads.
    QTest::newRow("pcloud") << u"notes.json.conflicted"_s << true;
    // onedrive (abraunegg): src/util.d, safeBackup(): "<name>-<host>-safeBackup-0001<ext>".
    QTest::newRow("onedrive") << u"notes-laptop-safeBackup-0001.json"_s << true;
    // rclone bisync: rclone.org/bisync (--conflict-suffix, --conflict-loser num);
    // before v1.66 the losers were "<name>..path1" and "<name>..path2".
    QTest::newRow("rclone bisync") << u"notes.conflict1.json"_s << true;
    QTest::newRow("rclone bisync older") << u"notes.json..path2"_s << true;

    // From here on the names must be refused. They include the program's own files and names a
    // user may well choose, since taking one of those for a conflict copy would move it away.
    QTest::newRow("the file itself") << u"notes.json"_s << false;
    QTest::newRow("a launch backup") << u"notes-backup-1765880000.json"_s << false;
    QTest::newRow("a file set aside") << u"notes-unreadable-1765880000"_s << false;
    QTest::newRow("a daily backup") << u"notes-2026-12-16-101010.json"_s << false;
    QTest::newRow("our temporary file") << u".notes.json.a1B2c3"_s << false;
    QTest::newRow("our lock") << u"notes.json.lock"_s << false;
    QTest::newRow("a user's copy") << u"notes (1).json"_s << false;
    QTest::newRow("a user's dated copy") << u"notes (2026-12-16).json"_s << false;
    QTest::newRow("a user's name") << u"notes-old.json"_s << false;
    // Differs from the accepted "notes.Conflict.json" only in its capital letter, and from
    // "notes.conflict1.json" only in the number, so both details matter.
    QTest::newRow("a user's conflict note") << u"notes.conflict.json"_s << false;
    QTest::newRow("another file's copy")
        << u"prefs.sync-conflict-20261216-101010-ABCDEFG.json"_s << false;
    // The complete pattern is there, but the extra ending must rule it out.
    QTest::newRow("not json") << u"notes.sync-conflict-20261216-101010-ABCDEFG.json.tmp"_s << false;
}

void TestBackups::conflictNames()
{
    QFETCH(QString, name);
    QFETCH(bool, copy);
    // Only the name is passed and no such file exists, so the answer cannot depend on contents.
    QCOMPARE(conflictcopies::isConflictCopy(name), copy);
}

void TestBackups::conflictCopyMovesIntoMerged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = u"notes_conflict-20261216-101010.json"_s;
    // The store itself and other files beside it are no copies.
    for (const QString& path :
         {dir.filePath(name), dir.filePath(u"merged/"_s + name), dir.filePath(u"notes.json"_s),
          dir.filePath(u"notes.json.lock"_s), dir.filePath(u"prefs.json"_s)}) {
        // Creates the "merged" folder when its file comes up in the list.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own path, so the two files of the same name differ in content.
        file.write(path.toUtf8());
    }
    // The file of the same name inside "merged" is not reported, so a copy already dealt with does
    // not turn up again.
    QCOMPARE(conflictcopies::find(dir.path()), QStringList{dir.filePath(name)});
    // The name is already taken in "merged", so the move has to pick another one instead of
    // failing or overwriting.
    QVERIFY(conflictcopies::moveToMerged(dir.filePath(name)));
    QVERIFY(conflictcopies::find(dir.path()).isEmpty());
    // The earlier merged copy of the same name is kept.
    QCOMPARE(QDir(dir.filePath(u"merged"_s)).entryList(QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
