/*
 * Checks reading files into notes, placing those notes on a screen area, writing notes out as
 * text, and the file chooser. The cases mostly put real files into a QTemporaryDir, call
 * importexport and compare the outcome with literal values. Stored rich text is not compared as
 * bytes: it is loaded into a fresh QTextDocument through richtext::loadFlatRtfd, and text, formats
 * and attachments are read from there. A case with a partner ending in _data runs once for each
 * row that the partner adds.
 */
#include "attachments.h"
#include "importexport.h"
#include "richtext.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Opening with WriteOnly truncates an existing file. A short write counts as failure, since
// write() returns the number of bytes taken, or -1.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Import origins relative to the area's top-left: (x - left, top - (y + h)).
QList<QPointF> insets(const std::vector<NoteData>& notes, const QRectF& area)
{
    // With the area (100, 40, 1600, 1000) a note of 240 by 220 at (160, 760) gives 160 - 100 = 60
    // and 1040 - 980 = 60.
    QList<QPointF> out;
    for (const NoteData& n : notes)
        out << QPointF(n.x - area.x(), (area.y() + area.height()) - (n.y + n.h));
    return out;
}

} // namespace

class TestImportExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportText_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("expected");
        // Between two notes stand a blank line, 30 em dashes and another blank line.
        const QString sep = u"\n\n"_s + QString(30, QChar(0x2014)) + u"\n\n"_s;
        QTest::newRow("three") << QStringList{u"a"_s, u"b\nc"_s, u"d"_s}
                               << u"a"_s + sep + u"b\nc"_s + sep + u"d"_s;
        // The empty note adds no text but keeps its place, so two separators follow each other.
        QTest::newRow("empty middle note") << QStringList{u"first"_s, QString(), u"third"_s}
                                           << u"first"_s + sep + sep + u"third"_s;
        QTest::newRow("single note, no trailing line feed")
            << QStringList{u"only\u00e9"_s} << u"only\u00e9"_s;
        QTest::newRow("no notes") << QStringList{} << QString();
    }
    void exportText()
    {
        QFETCH(QStringList, notes);
        QFETCH(QString, expected);
        QCOMPARE(importexport::exportText(notes), expected);
    }

    void writeTextFileIsUtf8AndReplaces()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"Quillmote Notes.txt"_s);
        // The old 43 bytes outnumber the new 14, so a write that did not truncate would leave a
        // tail for the comparison to catch.
        QVERIFY(writeFile(path, "old content that is longer than the new one"));
        // The characters beyond ASCII take two, three and four bytes in UTF-8.
        const QString text = u"caf\u00e9 \u2014 \U0001F600"_s;
        QCOMPARE(importexport::writeTextFile(path, text), std::nullopt);
        QCOMPARE(readFile(path), text.toUtf8()); // no byte-order mark
    }

    void writeTextFileFailureGivesError()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, so the file cannot be created. The error must then
        // carry a text, and no file may appear.
        const QString path = dir.filePath(u"missing/folder/notes.txt"_s);
        const auto error = importexport::writeTextFile(path, u"text"_s);
        QVERIFY(error.has_value());
        QVERIFY(!error->isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    void cascadeCountsEveryFile_data()
    {
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<QList<int>>("unreadable");
        QTest::addColumn<QList<int>>("offsets");
        // Offsets grow by 30 per file and start again after eight: index 7 gets 7 * 30 = 210,
        // index 8 gets 0.
        QTest::newRow("ten files")
            << 10 << QList<int>{} << QList<int>{0, 30, 60, 90, 120, 150, 180, 210, 0, 30};
        // The unreadable file yields no note yet uses up its step, so the third file lands at 60
        // and not at 30.
        QTest::newRow("second unreadable") << 3 << QList<int>{1} << QList<int>{0, 60};
        QTest::newRow("all unreadable") << 2 << QList<int>{0, 1} << QList<int>{};
    }
    void cascadeCountsEveryFile()
    {
        QFETCH(int, fileCount);
        QFETCH(QList<int>, unreadable);
        QFETCH(QList<int>, offsets);
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < fileCount; ++i) {
            const QString path = dir.filePath(u"note%1.txt"_s.arg(i));
            if (!unreadable.contains(i))
                QVERIFY(writeFile(path, "note " + QByteArray::number(i)));
            files << path; // an unreadable one simply does not exist
        }
        // The origin is not (0, 0), so a placement that left out the area's own x or y would give
        // other insets.
        const QRectF area(100, 40, 1600, 1000);
        std::vector<NoteData> added;
        const auto made = importexport::importNotes(
            files, area, [&added](const NoteData& n) { added.push_back(n); });
        // The callback has to receive the same notes, in the same order, as the returned list
        // holds.
        QCOMPARE(made, added);
        QList<QPointF> expected;
        for (int off : offsets)
            expected << QPointF(60 + off, 60 + off);
        QCOMPARE(insets(made, area), expected);
        for (const NoteData& n : made) {
            QCOMPARE(n.w, 240.0);
            QCOMPARE(n.h, 220.0);
        }
    }

    void noScreenFallback()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"a.txt"_s);
        QVERIFY(writeFile(path, "a"));
        // Without an area the note lands as if the area began at x 0 and had its top at y 800: 800
        // - 60 - 220 = 520. The note is returned although the third argument is empty.
        const auto made = importexport::importNotes({path}, std::nullopt, {});
        QCOMPARE(made.size(), size_t(1));
        QCOMPARE(QRectF(made[0].x, made[0].y, made[0].w, made[0].h), QRectF(60, 520, 240, 220));
    }

    void plainTextFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"plain.txt"_s);
        const QString text = u"Shopping\nmilk \u00e9\u00e8\n\nbread"_s;
        QVERIFY(writeFile(path, text.toUtf8()));
        // The frame is handed in by the caller and must come back unchanged; the cascade belongs
        // to importNotes.
        const auto note = importexport::readNote(path, QRectF(1, 2, 240, 220));
        QVERIFY(note);
        QCOMPARE(note->text, text);
        QCOMPARE(note->fontName, u"System"_s);
        QCOMPARE(note->fontSize, 14.0);
        QCOMPARE(note->colorIndex, 0);
        QCOMPARE(QRectF(note->x, note->y, note->w, note->h), QRectF(1, 2, 240, 220));
        QVERIFY(!note->translucent && !note->collapsed && !note->expandedHeight);
        QVERIFY(note->rtfd);
        // Plain text gets stored rich text as well, which has to give back the same characters.
        QTextDocument back;
        QVERIFY(richtext::loadFlatRtfd(*note->rtfd, back));
        QCOMPARE(richtext::plainText(back), text);
    }

    void rtfFileKeepsStyles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"styled.rtf"_s);
        QVERIFY(writeFile(path, "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 "
                                "Plain \\b bold\\b0  and \\i italic\\i0 .}"));
        const auto note = importexport::readNote(path, QRectF());
        QVERIFY(note);
        QCOMPARE(note->text, u"Plain bold and italic."_s);
        QVERIFY(note->rtfd);
        QTextDocument back;
        QVERIFY(richtext::loadFlatRtfd(*note->rtfd, back));
        QTextCursor cursor(&back);
        // charFormat() describes the character before the cursor, so position 7 asks about the b
        // of "bold" and position 16 about the first i of "italic".
        cursor.setPosition(int(QStringView(u"Plain b").size()));
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
        cursor.setPosition(int(QStringView(u"Plain bold and i").size()));
        QVERIFY(cursor.charFormat().fontItalic());
        // Text ahead of the bold word must stay normal, or a style spread over the whole note
        // would pass.
        cursor.setPosition(2);
        QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    }

    // A Markdown file becomes a rich note: its lists keep their markers in the
    // note's text, its picture beside it is attached, and the note's stored rich
    // text keeps the checklist.
    void markdownFile()
    {
        QTemporaryDir dir;
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The Markdown names the picture by a relative path, so it has to lie beside the file
        // before readNote runs.
        QVERIFY(image.save(dir.filePath(u"pic.png"_s)));
        const QString path = dir.filePath(u"todo.markdown"_s);
        QVERIFY(writeFile(path, "# Today\n\n- [x] milk\n- [ ] **bread**\n\n"
                                "| a | b |\n|---|---|\n| 1 | 2 |\n\n![p](pic.png)\n"));
        const auto note = importexport::readNote(path, QRectF(0, 0, 240, 220));
        QVERIFY(note);
        // Each table cell becomes a line of its own, the list markers sit between tabs, and U+FFFC
        // holds the place of the picture.
        QCOMPARE(note->text, u"Today\n\t☑\tmilk\n\t☐\tbread\na\nb\n1\n2\n\n\ufffc"_s);
        QVERIFY(note->rtfd);
        QTextDocument back;
        QVERIFY(richtext::loadFlatRtfd(*note->rtfd, back));
        QCOMPARE(richtext::plainText(back), note->text);
        QCOMPARE(attachments::all(back).size(), std::size_t(1));
        QTextCursor cursor(&back);
        // Position 2 lies inside the heading, whose weight and size must survive being stored and
        // loaded again.
        cursor.setPosition(2);
        QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        QVERIFY(cursor.charFormat().fontPointSize() > 14);
    }

    // A package chosen as its folder or as its TXT.rtf gives the same note.
    void rtfdPackageWithPicture_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("folder") << u"Card.rtfd"_s;
        QTest::newRow("TXT.rtf inside") << u"Card.rtfd/TXT.rtf"_s;
    }
    void rtfdPackageWithPicture()
    {
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));

        QTextDocument source;
        QTextCursor cursor(&source);
        cursor.insertText(u"Before "_s);
        attachments::insert(cursor, Attachment{u"dot.png"_s, png});
        cursor.insertText(u" after"_s);
        QString error;
        QVERIFY2(richtext::writeRtfdPackage(source, dir.filePath(u"Card.rtfd"_s), &error),
                 qPrintable(error));

        const auto made = importexport::importNotes({dir.filePath(chosen)}, std::nullopt, {});
        QCOMPARE(made.size(), size_t(1));
        QCOMPARE(made[0].text, u"Before \uFFFC after"_s);
        QVERIFY(made[0].rtfd);
        QTextDocument back;
        QVERIFY(richtext::loadFlatRtfd(*made[0].rtfd, back));
        const auto pictures = attachments::all(back);
        QCOMPARE(pictures.size(), size_t(1));
        // Equal bytes mean that the picture is carried along as it was, not decoded and encoded
        // anew.
        QCOMPARE(pictures[0].bytes, png);
    }

    // A title, and the sentence about what an import makes as the hint.
    void importDialogTitleAndHint()
    {
        QString title;
        QString hint;
        // The chooser blocks in its own event loop, so this probe has to be queued beforehand and
        // fires once that loop runs. The captured strings are still alive then, because the test
        // function is waiting in the call below.
        QTimer::singleShot(0, [&title, &hint] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            if (const auto* label = dialog->findChild<QLabel*>(u"importHint"_s))
                hint = label->isVisibleTo(dialog) ? label->text() : QString();
            // Rejecting ends the modal loop and leads to the empty list expected below.
            dialog->reject();
        });
        QCOMPARE(importexport::chooseImportFiles(nullptr), QStringList());
        QCOMPARE(title, u"Import Notes"_s);
        QCOMPARE(hint, u"Each file becomes a new note."_s);
    }
};

QTEST_MAIN(TestImportExport)
#include "test_importexport.moc"
