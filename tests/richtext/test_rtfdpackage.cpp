/*
 * Checks how a package folder, holding TXT.rtf and its attachments, is written, replaced and read
 * back on a real file system. A test lets rtfdpackage do the work, then looks at the disk through
 * the helpers below, so that a wrong result cannot be hidden by the reader agreeing with the
 * writer. The listings also take in the folder around the package, because a write must leave no
 * helper entries there whether it succeeds or fails. Tests with a _data partner run once per row
 * of its table.
 */
#include "rtfdpackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed check in here returns from put() alone: the test is marked as failed, but the calling
// function carries on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray get(const QString& path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList listing(const QString& folder)
{
    // Hidden and system entries count too, so a leftover with a leading dot shows up. Sorting by
    // name is case-sensitive: "TXT.rtf" comes before "notes.pdf".
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestRtfdPackage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writesTextAndAttachments();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void replacesAnExistingPackage();
    void failedWriteKeepsTheOldPackage();
    void readsOnlyInsideThePackage_data();
    void readsOnlyInsideThePackage();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestRtfdPackage::init()
{
    // Qt Test calls init() before each test function and each data row. Assigning a new folder
    // deletes the previous one with its contents, so no row sees another's files.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestRtfdPackage::writesTextAndAttachments()
{
    const QString path = dir_->filePath("Note.rtfd");
    // The length is given because the bytes contain a NUL, where a plain C string would end after
    // 8 of the 11.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    QString error;
    QVERIFY(rtfdpackage::write(
        path, "{\\rtf1 hi}", {{"Pasted Graphic.png", picture}, {"notes.pdf", "%PDF-1.4"}}, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(listing(dir_->path()), QStringList{"Note.rtfd"});
    QCOMPARE(listing(path), (QStringList{"Pasted Graphic.png", "TXT.rtf", "notes.pdf"}));
    QCOMPARE(get(path + "/Pasted Graphic.png"), picture);
    QVERIFY(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));

    QVERIFY(rtfdpackage::isPackage(path));
    // A trailing slash must not hide the folder's suffix.
    QVERIFY(rtfdpackage::isPackage(path + '/'));
    QVERIFY(!rtfdpackage::isPackage(path + "/TXT.rtf"));
    QCOMPARE(rtfdpackage::readText(path), QByteArray("{\\rtf1 hi}"));
    QCOMPARE(rtfdpackage::readAttachment(path, "Pasted Graphic.png"), picture);
}

void TestRtfdPackage::refusesUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x.png";
    QTest::newRow("sub folder") << "a/b.png";
    QTest::newRow("absolute") << "/tmp/x.png";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
    // A C string would end at the NUL and test the harmless name "a"; arg() builds the three
    // characters a, NUL, b.
    QTest::newRow("nul") << QStringLiteral("a%1b").arg(QChar(0));
    QTest::newRow("the text's own name") << "TXT.rtf";
    // This name is fine by itself; the test body adds a second attachment with it, and the
    // repetition is what must be refused.
    QTest::newRow("twice the same") << "same.png";
}

void TestRtfdPackage::refusesUnsafeNames()
{
    QFETCH(QString, name);
    std::vector<Attachment> files{{name, "evil"}};
    if (name == "same.png")
        files.push_back({name, "other"});
    // The package sits one level down so that a stray "../x.png" would land in "sub", where the
    // second listing finds it.
    const QString path = dir_->filePath("sub/Note.rtfd");
    QVERIFY(QDir(dir_->path()).mkdir("sub"));
    QString error;
    QVERIFY(!rtfdpackage::write(path, "{\\rtf1 x}", files, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(listing(dir_->path()), QStringList{"sub"});
    QCOMPARE(listing(dir_->filePath("sub")), QStringList());
}

void TestRtfdPackage::replacesAnExistingPackage()
{
    const QString path = dir_->filePath("Note.rtfd");
    QVERIFY(
        rtfdpackage::write(path, "{\\rtf1 old}", {{"old.png", "O"}, {"keep.png", "K1"}}, nullptr));
    QString error;
    QVERIFY(rtfdpackage::write(path, "{\\rtf1 new}", {{"keep.png", "K2"}}, &error));
    QCOMPARE(listing(dir_->path()), QStringList{"Note.rtfd"});
    // Replacing is not merging: old.png from the first write must be gone.
    QCOMPARE(listing(path), (QStringList{"TXT.rtf", "keep.png"}));
    QCOMPARE(get(path + "/TXT.rtf"), QByteArray("{\\rtf1 new}"));
    QCOMPARE(get(path + "/keep.png"), QByteArray("K2"));

    // A name as long as a file system allows still leaves room for the helper folders.
    const QString longPath = dir_->filePath(QString(250, u'l') + ".rtfd");
    // 250 letters and ".rtfd" make 255 characters, the usual limit for one name. The first call
    // creates the package and the second replaces it, so both routes run with no room for a longer
    // helper name.
    QVERIFY2(rtfdpackage::write(longPath, "{\\rtf1 l}", {}, &error), qPrintable(error));
    QVERIFY2(rtfdpackage::write(longPath, "{\\rtf1 m}", {}, &error), qPrintable(error));
    QCOMPARE(get(longPath + "/TXT.rtf"), QByteArray("{\\rtf1 m}"));
    // rmdir() takes only an empty folder, so success also shows that TXT.rtf was the package's
    // sole content.
    QVERIFY(QFile::remove(longPath + "/TXT.rtf") && QDir(dir_->path()).rmdir(longPath));

    // A plain file in the way is replaced as well.
    const QString filePath = dir_->filePath("Plain.rtfd");
    put(filePath, "not a package");
    QVERIFY(rtfdpackage::write(filePath, "{\\rtf1 p}", {}, &error));
    QCOMPARE(get(filePath + "/TXT.rtf"), QByteArray("{\\rtf1 p}"));
}

void TestRtfdPackage::failedWriteKeepsTheOldPackage()
{
    const QString path = dir_->filePath("Note.rtfd");
    QVERIFY(rtfdpackage::write(path, "{\\rtf1 old}", {{"a.png", "A"}}, nullptr));

    // A single path component the file system cannot hold: the write fails after
    // TXT.rtf and the first attachment are already on disk.
    const QString tooLong = QString(300, u'n') + ".png";
    QString error;
    // The long name has 304 characters, above the usual 255.
    QVERIFY(!rtfdpackage::write(path, "{\\rtf1 new}", {{"b.png", "B"}, {tooLong, "X"}}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(listing(dir_->path()), QStringList{"Note.rtfd"});
    // Neither b.png nor the new text may show: the old package stays whole.
    QCOMPARE(listing(path), (QStringList{"TXT.rtf", "a.png"}));
    QCOMPARE(get(path + "/TXT.rtf"), QByteArray("{\\rtf1 old}"));

    // A folder that does not exist.
    QVERIFY(!rtfdpackage::write(dir_->filePath("missing/Note.rtfd"), "{}", {}, &error));
    QVERIFY(!error.isEmpty());
}

void TestRtfdPackage::readsOnlyInsideThePackage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readable");
    QTest::newRow("file") << "pic.png" << true;
    QTest::newRow("link inside") << "alias.png" << true;
    QTest::newRow("parent") << "../secret.txt" << false;
    // The file exists within the package, yet a name with a folder part is refused.
    QTest::newRow("sub folder") << "sub/inner.png" << false;
    QTest::newRow("link outside") << "escape.png" << false;
    QTest::newRow("folder") << "sub" << false;
    QTest::newRow("missing") << "gone.png" << false;
}

void TestRtfdPackage::readsOnlyInsideThePackage()
{
    QFETCH(QString, name);
    QFETCH(bool, readable);
    const QString package = dir_->filePath("Doc.rtfd");
    QVERIFY(QDir().mkpath(package + "/sub"));
    put(package + "/TXT.rtf", "{\\rtf1 x}");
    put(package + "/pic.png", "PIC");
    put(package + "/sub/inner.png", "INNER");
    // The file really exists beside the package, so "../secret.txt" and the link to it cannot fail
    // merely because nothing is there.
    put(dir_->filePath("secret.txt"), "SECRET");
    QVERIFY(QFile::link(package + "/pic.png", package + "/alias.png"));
    QVERIFY(QFile::link(dir_->filePath("secret.txt"), package + "/escape.png"));

    const std::optional<QByteArray> bytes = rtfdpackage::readAttachment(package, name);
    QCOMPARE(bytes.has_value(), readable);
    if (readable)
        QCOMPARE(*bytes, QByteArray("PIC"));
}

QTEST_GUILESS_MAIN(TestRtfdPackage)
#include "test_rtfdpackage.moc"
