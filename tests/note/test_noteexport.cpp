/*
 * Checks note export from the naming rules up to the dialogs. Table rows check the proposed file
 * name and the choice of path and format as plain functions, then a small formatted note is
 * written to a temporary folder and read back to compare text, formats and picture. The last test
 * runs the whole command: a timer must be armed before each export call, because the modal dialog
 * it answers opens inside that call. The checks on a reopened note use fixed character positions,
 * so they depend on the exact text the sample note is built from.
 */
#include "attachments.h"
#include "noteexport.h"
#include "richtext.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>

using noteexport::Format;
using noteexport::Target;

namespace {

QByteArray pngBytes()
{
    // The picture is generated rather than loaded, so a test can call this again to get the
    // expected image for comparison.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two paragraphs with a bold 20-point red run, an italic serif run and a picture.
void makeNote(QTextDocument& document)
{
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(14);
    // Reopened notes are checked by offset into this text: "Shopping " fills positions 0 to 8,
    // "list" 9 to 12, the paragraph break is 13 and "Bread" starts at 14. Changing the wording
    // moves the positions passed to formatAt().
    cursor.insertText(QStringLiteral("Shopping "), plain);
    QTextCharFormat strong = plain;
    strong.setFontWeight(QFont::Bold);
    strong.setFontPointSize(20);
    strong.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("list"), strong);
    cursor.insertBlock();
    QTextCharFormat slanted = plain;
    slanted.setFontFamilies({QStringLiteral("DejaVu Serif")});
    slanted.setFontItalic(true);
    cursor.insertText(QStringLiteral("Bread and butter "), slanted);
    attachments::insert(cursor, Attachment{QStringLiteral("picture.png"), pngBytes()});
}

QTextCharFormat formatAt(const QTextDocument& document, int position)
{
    // QTextCursor takes a non-const document even for reading; nothing is modified here.
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // wanted character. For position 10 it stands at 11 and reports the "i" of "list".
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Runs handle on the next modal dialog of type T once it shows.
template<class T>
void whenModal(const std::function<void(T*)>& handle)
{
    // A modal dialog runs its own event loop, in which this timer keeps firing while the caller is
    // blocked. A modal widget of another type is passed over and polling goes on.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer owns the running lambda and its captured handler, so it is deleted later
            // rather than on the spot. It is stopped before the handler runs, so that events
            // processed in there can't trigger the handler a second time.
            poll->deleteLater();
            poll->stop();
            handle(dialog);
        }
    });
    poll->start(10);
}

// Types a name into the dialog. selectFile() leaves a focused name field alone.
void typeName(QFileDialog* dialog, const QString& name)
{
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(name);
}

} // namespace

// Qt Test pairs slots by name: each slot ending in _data fills a table, and its partner then runs
// once per row.
class TestNoteExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void proposedName_data();
    void proposedName();
    void target_data();
    void target();
    void exportOpensAgainAsTheSameNote_data();
    void exportOpensAgainAsTheSameNote();
    void failedWriteGivesTheErrorAndLeavesNothing_data();
    void failedWriteGivesTheErrorAndLeavesNothing();
    void exportCommand();
};

void TestNoteExport::proposedName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    const QString forty = QString(40, u'a');
    const QString thirtyNine = QString(39, u'b');
    // Three emoji joined by two zero-width joiners show as one character but take 8 UTF-16 units.
    const QString family = QString::fromUtf8("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    // A flag is a pair of regional indicators, 4 UTF-16 units in all.
    const QString flag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
    const QString accented = QString::fromUtf8("e\u0301\u0323");     // e, acute, dot below
    const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD"); // with a skin tone

    QTest::newRow("short") << "Groceries"
                           << "Groceries";
    QTest::newRow("exactly 40") << forty << forty;
    // The limit is 40 characters as a reader sees them. The rows below put a multi-unit character
    // in 40th place, where counting UTF-16 units would cut it apart.
    QTest::newRow("41 cut to 40") << forty + u'z' << forty;
    QTest::newRow("ZWJ emoji as the 40th") << thirtyNine + family + "tail" << thirtyNine + family;
    // Four indicators in a row must be split into pairs: the first flag is the 40th character and
    // stays whole, the second is the 41st and goes.
    QTest::newRow("flag as the 40th") << thirtyNine + flag + flag << thirtyNine + flag;
    QTest::newRow("combining marks on the 40th")
        << thirtyNine + accented + "x" << thirtyNine + accented;
    QTest::newRow("skin tone on the 40th") << thirtyNine + thumb + "x" << thirtyNine + thumb;
    // 41 families are 328 UTF-16 units, and the expected 40 are 320, so length() can't serve as
    // the measure.
    QTest::newRow("emoji count as one each") << family.repeated(41) << family.repeated(40);
    // A title with nothing usable left falls back to "Note", as does the one made only of control
    // characters.
    QTest::newRow("empty") << QString() << "Note";
    // A slash would separate folders in a path, so it becomes a hyphen.
    QTest::newRow("slash") << "1/2 cup sugar"
                           << "1-2 cup sugar";
    // The tab between words turns into a space, while the trailing carriage return leaves nothing
    // behind.
    QTest::newRow("carriage return and tab") << "Buy\tmilk\r"
                                             << "Buy milk";
    QTest::newRow("only controls") << "\r\u0007"
                                   << "Note";
}

void TestNoteExport::proposedName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(noteexport::proposedName(title), name);
}

void TestNoteExport::target_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Format>("format");

    const QString rtfd = noteexport::rtfdFilter();
    const QString rtf = noteexport::rtfFilter();
    QTest::newRow("package") << "/d/a.rtfd" << rtfd << "/d/a.rtfd" << Format::Rtfd;
    QTest::newRow("no extension, RTFD filter") << "/d/a" << rtfd << "/d/a.rtfd" << Format::Rtfd;
    QTest::newRow("no extension, RTF filter") << "/d/a" << rtf << "/d/a.rtf" << Format::Rtf;
    // A known extension decides the format whatever the filter says, and its case is kept in the
    // path.
    QTest::newRow("typed .rtf wins over the filter")
        << "/d/a.rtf" << rtfd << "/d/a.rtf" << Format::Rtf;
    QTest::newRow("upper case") << "/d/A.RTFD" << rtf << "/d/A.RTFD" << Format::Rtfd;
    // An unknown extension counts as part of the name, so the filter's extension is appended:
    // "a.txt" becomes "a.txt.rtfd", and the ".2" of "v1.2" survives the same way.
    QTest::newRow("other extension") << "/d/a.txt" << rtfd << "/d/a.txt.rtfd" << Format::Rtfd;
    QTest::newRow("version number") << "/d/v1.2" << rtf << "/d/v1.2.rtf" << Format::Rtf;
    const QString md = noteexport::markdownFilter();
    QTest::newRow("no extension, Markdown filter") << "/d/a" << md << "/d/a.md" << Format::Markdown;
    QTest::newRow("typed .markdown")
        << "/d/a.Markdown" << rtfd << "/d/a.Markdown" << Format::Markdown;
}

void TestNoteExport::target()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, path);
    QFETCH(Format, format);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(noteexport::target(chosen, filter), (Target{path, format}));
}

void TestNoteExport::exportOpensAgainAsTheSameNote_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("RTFD package") << Format::Rtfd << "note.rtfd";
    QTest::newRow("RTF file") << Format::Rtf << "note.rtf";
}

void TestNoteExport::exportOpensAgainAsTheSameNote()
{
    QFETCH(Format, format);
    QFETCH(QString, fileName);

    QTextDocument note;
    makeNote(note);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(fileName);
    // A package already there is replaced as a whole.
    if (format == Format::Rtfd) {
        QVERIFY(QDir().mkpath(path));
        QFile stale(path + "/stale.txt");
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }

    // An empty optional means success; otherwise it holds the error text.
    QCOMPARE(noteexport::write(note, Target{path, format}), std::nullopt);
    QCOMPARE(QFileInfo(path).isDir(), format == Format::Rtfd);
    QVERIFY(!QFile::exists(path + "/stale.txt"));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also
    // fail the test.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{fileName});

    QTextDocument reopened;
    QVERIFY(richtext::readDocumentFile(path, reopened));
    QCOMPARE(richtext::plainText(reopened), richtext::plainText(note));

    // Position 10 lies in "list", 2 in "Shopping" and 16 in "Bread", one sample from each text
    // format.
    const QTextCharFormat strong = formatAt(reopened, 10);
    QVERIFY(strong.font().bold());
    QCOMPARE(strong.fontPointSize(), 20.0);
    QCOMPARE(strong.foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat plain = formatAt(reopened, 2);
    QVERIFY(!plain.font().bold());
    QCOMPARE(plain.fontPointSize(), 14.0);
    const QTextCharFormat slanted = formatAt(reopened, 16);
    QVERIFY(slanted.fontItalic());
    QCOMPARE(slanted.font().family(), QString("DejaVu Serif"));

    const std::vector<Attachment> pictures = attachments::all(reopened);
    QCOMPARE(pictures.size(), size_t(1));
    // Decoded images are compared, so the picture may be encoded differently as long as its pixels
    // are the same.
    QCOMPARE(QImage::fromData(pictures.front().bytes), QImage::fromData(pngBytes()));
}

void TestNoteExport::failedWriteGivesTheErrorAndLeavesNothing_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("fileName");

    // 300 characters exceed the 255 that common file systems allow for one name, so the write
    // fails although the folder exists.
    const QString tooLong = QString(300, u'n');
    QTest::newRow("package in a missing folder") << Format::Rtfd << "gone/note.rtfd";
    QTest::newRow("file in a missing folder") << Format::Rtf << "gone/note.rtf";
    QTest::newRow("package name too long") << Format::Rtfd << tooLong + ".rtfd";
    QTest::newRow("file name too long") << Format::Rtf << tooLong + ".rtf";
    QTest::newRow("Markdown in a missing folder") << Format::Markdown << "gone/note.md";
    QTest::newRow("Markdown name too long") << Format::Markdown << tooLong + ".md";
}

void TestNoteExport::failedWriteGivesTheErrorAndLeavesNothing()
{
    QFETCH(Format, format);
    QFETCH(QString, fileName);

    QTextDocument note;
    makeNote(note);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::optional<QString> error =
        noteexport::write(note, Target{folder.filePath(fileName), format});
    QVERIFY(error.has_value());
    QVERIFY(!error->isEmpty());
    // The "gone" folder must not have been created either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
}

void TestNoteExport::exportCommand()
{
    QTextDocument note;
    makeNote(note);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QWidget window;

    // Confirming a name without extension under the RTF filter writes an RTF file.
    QString proposed;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        // The proposal is read before the handler replaces it with another name.
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->setDirectory(folder.path());
        dialog->selectNameFilter(noteexport::rtfFilter());
        typeName(dialog, QStringLiteral("Shopping"));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    noteexport::exportNote(&window, note, QStringLiteral("Shopping list"));
    QCOMPARE(proposed, QString("Shopping list.rtfd"));
    QTextDocument reopened;
    QVERIFY(richtext::readDocumentFile(folder.filePath("Shopping.rtf"), reopened));
    QCOMPARE(richtext::plainText(reopened), richtext::plainText(note));

    // A write that fails shows its error.
    QString alert;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        typeName(dialog, folder.filePath("gone/Shopping.rtfd"));
        static_cast<QDialog*>(dialog)->accept();
        // The message box appears only after the file dialog has closed, so its handler is armed
        // here, while exportNote() is still running.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            alert = box->text();
            box->accept();
        });
    });
    noteexport::exportNote(&window, note, QStringLiteral("Shopping list"));
    QVERIFY2(alert.contains("Shopping.rtfd"), qPrintable(alert));

    // Cancelling writes nothing.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    noteexport::exportNote(&window, note, QStringLiteral("Other"));
    // Only the file from the first export remains, so neither the failed nor the cancelled one
    // added anything.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"Shopping.rtf"});
}

// The dialogs and fonts need a QApplication, which this main function creates before running the
// tests.
QTEST_MAIN(TestNoteExport)
#include "test_noteexport.moc"
