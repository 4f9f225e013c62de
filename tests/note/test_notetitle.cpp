/*
 * Checks two pure text functions with tables: one takes a note's title from its text, the other
 * turns a font size into a label. Neither needs an application object, so the test runs without
 * one. Input that has no usable answer gives a fixed fallback, "Note" for a title and a dash for a
 * size.
 */
#include "notetitle.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestNoteTitle final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << u"Shopping\nmilk"_qs << u"Shopping"_qs;
        // Empty lines at the start are passed over before the line is chosen, and its ends are
        // trimmed afterwards.
        QTest::newRow("blank lines, spaces and a tab skipped")
            << u"\n\n  a few words\t\nmore\n"_qs << u"a few words"_qs;
        QTest::newRow("empty") << QString() << u"Note"_qs;
        QTest::newRow("only line feeds") << u"\n\n\n"_qs << u"Note"_qs;
        // The search stops at the first line that has characters. Here they are just white space,
        // so the title falls back to "Note" and "second" is not tried.
        QTest::newRow("first non-empty line is blank") << u"\n \t \nsecond"_qs << u"Note"_qs;
        QTest::newRow("other space separators trimmed")
            << u"\u00a0\u2003title\u3000\u202f"_qs << u"title"_qs;
        // A line feed straight after a carriage return does not count as a line end; the title
        // runs on to the next lone line feed.
        QTest::newRow("CR LF does not end the line") << u"one\r\ntwo\nthree"_qs << u"one\r\ntwo"_qs;
        QTest::newRow("lone CR does not end the line") << u"one\rtwo"_qs << u"one\rtwo"_qs;
        QTest::newRow("line and paragraph separators do not end it")
            << u"one\u2028two\u2029three"_qs << u"one\u2028two\u2029three"_qs;
        QTest::newRow("CR at the end is not trimmed") << u"one\r\n"_qs << u"one\r\n"_qs;
        QTest::newRow("inner spaces kept") << u"  a  b  "_qs << u"a  b"_qs;
        const QString longLine(500, u'x');
        QTest::newRow("no length limit") << longLine + u"\nrest" << longLine;
        QTest::newRow("picture character kept") << u"\ufffc caption"_qs << u"\ufffc caption"_qs;
    }

    void firstLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(notetitle::firstLine(text), title);
    }

    void sizeLabel_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 14.0 << u"14"_qs;
        // Digits after the point are cut off, not rounded: 13.5 gives 13, and -2.7 below gives -2.
        QTest::newRow("half truncated") << 13.5 << u"13"_qs;
        QTest::newRow("9.5") << 9.5 << u"9"_qs;
        QTest::newRow("negative toward zero") << -2.7 << u"-2"_qs;
        QTest::newRow("large exact") << 1e15 << u"1000000000000000"_qs;
        QTest::newRow("NaN") << std::nan("") << u"–"_qs;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"–"_qs;
        QTest::newRow("beyond 64 bits") << 1e19 << u"–"_qs;
        // The largest signed 64-bit number is 2^63 - 1, so 2^63 is the first value too large,
        // while -2^63 is the smallest and still fits. A limit checked with the wrong comparison
        // fails one of these two rows.
        QTest::newRow("2^63 exactly") << 9223372036854775808.0 << u"–"_qs;
        QTest::newRow("-2^63 fits") << -9223372036854775808.0 << u"-9223372036854775808"_qs;
    }

    void sizeLabel()
    {
        QFETCH(double, size);
        QFETCH(QString, text);
        QCOMPARE(notetitle::sizeLabelText(size), text);
    }
};

QTEST_APPLESS_MAIN(TestNoteTitle)
#include "test_notetitle.moc"
