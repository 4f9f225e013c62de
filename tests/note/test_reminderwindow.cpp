/*
 * Drives the reminder dialog by clicking its buttons and reads back the reminder that was chosen.
 * The current time is passed to the window, so the quick choices give the same dates on any day. A
 * click accepts the dialog at once and the answer is then read from chosen(), which stays empty
 * after a cancel.
 */
#include "reminderwindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Needed for the Repeat column of the test table.
Q_DECLARE_METATYPE(Repeat)

class TestReminderWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("repeatIndex");
        QTest::addColumn<QDateTime>("expected");
        QTest::addColumn<Repeat>("repeat");
        // Now: Wednesday 16 December 2026, 19:10 (past 18:00).
        QTest::newRow("quick, daily")
            << u"Tomorrow at 9:00"_s << 1 << QDateTime(QDate(2026, 12, 17), QTime(9, 0))
            << Repeat::Daily;
        // 18:00 has already passed at 19:10, so the evening choice moves on from 16 to 17
        // December.
        QTest::newRow("evening is tomorrow's")
            << u"Tomorrow Evening at 18:00"_s << 0 << QDateTime(QDate(2026, 12, 17), QTime(18, 0))
            << Repeat::Never;
        // Index 3 of the repeat box is weekly, as 0 is never and 1 is daily.
        QTest::newRow("field, weekly")
            << u"Set Reminder"_s << 3 << QDateTime(QDate(2027, 1, 4), QTime(7, 45))
            << Repeat::Weekly;
    }

    void choices()
    {
        QFETCH(QString, button);
        QFETCH(int, repeatIndex);
        QFETCH(QDateTime, expected);
        QFETCH(Repeat, repeat);
        const QTimeZone zone("Europe/Berlin");
        if (!zone.isValid())
            QSKIP("time zone data is not installed");
        const QDateTime now(QDate(2026, 12, 16), QTime(19, 10, 30), zone);
        ReminderWindow window(now, std::nullopt);
        // Set in every row, also for the quick choices, to show that their buttons ignore the
        // field and that "Set Reminder" takes it.
        window.dateTimeEdit()->setDateTime(QDateTime(QDate(2027, 1, 4), QTime(7, 45)));
        window.repeatBox()->setCurrentIndex(repeatIndex);
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            // Every button has to have a name for screen readers, not just the one to be clicked.
            QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->text()));
            if (b->text() == button)
                chosen = b;
        }
        QVERIFY(!window.dateTimeEdit()->accessibleName().isEmpty());
        QVERIFY(!window.repeatBox()->accessibleName().isEmpty());
        // Stops here if no button has that text, before the null pointer is used.
        QVERIFY2(chosen, qPrintable(button));
        chosen->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const std::optional<Reminder> reminder = window.chosen();
        QVERIFY(reminder);
        // Date and time are compared as plain clock time, without a zone on either side; the zone
        // is checked by itself below.
        QCOMPARE(QDateTime(reminder->date, reminder->time), expected);
        QCOMPARE(reminder->repeat, repeat);
        QCOMPARE(reminder->zone, QByteArray("Europe/Berlin"));
        QVERIFY(!reminder->done);
    }

    void cancelSetsNothing()
    {
        ReminderWindow window(QDateTime::currentDateTime(), std::nullopt);
        window.reject();
        QVERIFY(!window.chosen());
    }
};

QTEST_MAIN(TestReminderWindow)
#include "test_reminderwindow.moc"
