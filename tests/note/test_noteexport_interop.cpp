// An exported .rtf opens in LibreOffice, the editor Linux users most likely have.
#include "attachments.h"
#include "noteexport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

class TestNoteExportInterop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rtfOpensInLibreOffice();
};

void TestNoteExportInterop::rtfOpensInLibreOffice()
{
    // Searches the PATH and gives an empty string when nothing is found, in which case the test is
    // skipped and not failed.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");

    QTextDocument note;
    QTextCursor cursor(&note);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The bold run ends in the middle of the line, so the text has to join up again across a
    // change of format. The umlaut, the dash and the euro sign below lie outside ASCII and have to
    // survive the RTF encoding.
    cursor.insertText(QStringLiteral("Größe "), bold);
    cursor.insertText(QStringLiteral("und Gewicht – naïve café"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Second line €5"));
    // A picture embedded in the RTF must not hide the text around it.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    // The buffer writes straight into png, which therefore has to outlive it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    cursor.insertBlock();
    attachments::insert(cursor, Attachment{QStringLiteral("blue.png"), png});
    cursor.insertText(QStringLiteral(" after the picture"));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString rtf = folder.filePath(QStringLiteral("note.rtf"));
    QCOMPARE(noteexport::write(note, {rtf, noteexport::Format::Rtf}), std::nullopt);

    QProcess convert;
    convert.setWorkingDirectory(folder.path());
    // UserInstallation gives this run a profile of its own inside the temporary folder, so a
    // LibreOffice that is already open or the user's settings cannot interfere, and the profile
    // goes away with the folder.
    convert.start(soffice,
                  {QStringLiteral("--headless"),
                   QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(),
                   QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                   QStringLiteral("--outdir"), folder.path(), rtf});
    // Two minutes, as a fresh profile has to be set up first. This is also false when the process
    // could not start.
    QVERIFY(convert.waitForFinished(120000));
    QCOMPARE(convert.exitCode(), 0);

    QFile text(folder.filePath(QStringLiteral("note.txt")));
    // The converter names its output after the input, so note.rtf becomes note.txt.
    QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(convert.readAllStandardError()));
    QString converted = QString::fromUtf8(text.readAll());
    // A byte order mark is not white space to trimmed(), so it has to be removed by itself.
    converted.remove(QChar(0xFEFF));
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(converted.trimmed(),
             QStringLiteral("Größe und Gewicht – naïve café\nSecond line €5\n after the picture"));
}

QTEST_MAIN(TestNoteExportInterop)
#include "test_noteexport_interop.moc"
