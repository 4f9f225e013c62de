/*
 * Checks importing notes from other note programs: the text form of the remembered keys, the guard
 * against importing twice, and the window where programs are ticked. Fixture homes are searched by
 * otherstores, and what is found goes either to an AppController working in a temporary folder or
 * to an ImportOthersWindow whose import callback is a stub.
 */
#include "appcontroller.h"
#include "importotherswindow.h"
#include "otherstores.h"
#include "storejson.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fixture path is a string literal set by the build, which is why it can be joined to
// "/import/" at compile time.
QString fixtureHome(const QString& program)
{
    return QStringLiteral(QUILLMOTE_TEST_FIXTURES "/import/") + program + u"/home"_s;
}

std::vector<otherstores::Found> found(const QString& program)
{
    return otherstores::findAll(otherstores::rootsUnder(fixtureHome(program)), {});
}

} // namespace

class TestImportOthers final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function, so each starts with an empty folder;
        // replacing the pointer deletes the previous one.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void keysRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("two") << u"gnote:a\nxpad:b"_s << 2;
        // Blank lines are dropped and a repeated key counts once, so four lines with two entries
        // leave one key.
        QTest::newRow("blank lines and a double") << u"\ngnote:a\n\ngnote:a\n"_s << 1;
    }
    void keysRoundTrip()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        const QSet<QString> keys = importothers::parseKeys(stored);
        QCOMPARE(keys.size(), count);
        // The sets are compared, not the texts, because a QSet has no fixed order.
        QCOMPARE(importothers::parseKeys(importothers::joinKeys(keys)), keys);
    }

    // The second import, even by a later start of the program, brings nothing twice;
    // a note the program gained since comes alone.
    void secondImportDoublesNothing()
    {
        const std::vector<otherstores::Found> gnote = found(u"gnote"_s);
        const std::vector<otherstores::Found> jorts = found(u"jorts"_s);
        QCOMPARE(gnote.size(), std::size_t(1));
        {
            // The block destroys this controller before the next one opens the same store and
            // settings, as a restart would.
            auto app = makeController();
            QCOMPARE(app->importOthers(gnote), 3);
            QCOMPARE(app->noteCount(), std::size_t(3));
            QCOMPARE(app->importOthers(gnote), 0);
            QCOMPARE(app->noteCount(), std::size_t(3));
        }
        auto later = makeController();
        later->launch();
        // Counted after launch(), so the checks below measure only what the imports add.
        const std::size_t before = later->noteCount();
        QCOMPARE(later->importOthers(gnote), 0);
        QCOMPARE(later->importOthers(jorts), 3);
        QCOMPARE(later->noteCount(), before + 3);
        // The file is read back directly, so the notes must be written out first.
        later->saveNow();

        QFile file(later->store().fileURL());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<StoreFile> stored = storejson::decode(file.readAll());
        QVERIFY(stored);
        QCOMPARE(stored->notes.size(), before + 3);
    }

    void windowImportsTheTickedPrograms()
    {
        std::vector<otherstores::Found> all = found(u"gnote"_s);
        for (otherstores::Found& more : found(u"jorts"_s))
            all.push_back(std::move(more));
        std::vector<otherstores::Found> chosen;
        ImportOthersWindow window(all, {}, [&chosen](const std::vector<otherstores::Found>& list) {
            chosen = list;
            // The status line takes its number from this return value; no note is really made
            // here.
            return 3;
        });
        QCOMPARE(window.boxes().size(), std::size_t(2));
        QVERIFY(window.boxes()[0]->text().contains(u"Gnote"_s));
        QVERIFY(window.boxes()[0]->text().contains(u"Groceries"_s));
        // Only this box is touched, so the Jorts box must start out ticked.
        window.boxes()[0]->setChecked(false);
        window.importTicked();
        QCOMPARE(chosen.size(), std::size_t(1));
        QCOMPARE(chosen.front().program, otherstores::Program::Jorts);
        QCOMPARE(window.status()->text(), u"3 notes imported."_s);

        // Nothing ticked: nothing is imported, and the window says what to do.
        chosen.clear();
        // No box is unticked in between, so the import before must itself have left nothing
        // ticked.
        window.importTicked();
        QVERIFY(chosen.empty());
        QVERIFY(!window.status()->text().isEmpty());
    }

private:
    std::unique_ptr<AppController> makeController()
    {
        // Store and settings all lie under m_dir, and nothing here creates the cloud folder.
        StoreFolders folders;
        folders.cloud = m_dir->filePath(u"NoCloudHere"_s);
        folders.local = m_dir->filePath(u"local"_s);
        folders.cloudDisplayName = u"NoCloudHere"_s;
        return std::make_unique<AppController>(Store(folders), m_dir->filePath(u"settings.json"_s));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestImportOthers)
#include "test_importothers.moc"
