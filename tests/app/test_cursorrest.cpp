/*
 * Tests that the text cursor stops blinking after a quiet spell and blinks again on input.
 * CursorRest works through the application-wide cursor flash time, where 0 means no blinking, so
 * the tests watch both isResting() and that value. Because the setting outlives each test, init()
 * sets it back to 1000 ms first.
 */
#include "cursorrest.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>

namespace {

constexpr int restAfterMs = 200;

enum class Input
{
    Key,
    Click,
    Wheel
};

void send(QTextEdit& edit, Input input)
{
    switch (input) {
    case Input::Key:
        QTest::keyClick(&edit, Qt::Key_A);
        break;
    case Input::Click:
        QTest::mouseClick(edit.viewport(), Qt::LeftButton);
        break;
    // Built by hand and sent straight to the viewport; -120 in the angle delta is one notch of a
    // common wheel.
    case Input::Wheel: {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, edit.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit.viewport(), &wheel);
        break;
    }
    }
}

} // namespace

// Lets Input be used as a test data column.
Q_DECLARE_METATYPE(Input)

class TestCursorRest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::styleHints()->setCursorFlashTime(1000); }

    void restsWithoutInputAndBlinksAgainOnInput_data()
    {
        QTest::addColumn<Input>("input");
        QTest::newRow("key") << Input::Key;
        QTest::newRow("click") << Input::Click;
        QTest::newRow("wheel") << Input::Wheel;
    }
    void restsWithoutInputAndBlinksAgainOnInput()
    {
        QFETCH(Input, input);
        QStyleHints* hints = QGuiApplication::styleHints();
        CursorRest rest(restAfterMs);
        QTextEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();

        // Ten seconds is only a ceiling for slow machines; the macro polls and goes on as soon as
        // the cursor rests.
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
        QCOMPARE(hints->cursorFlashTime(), 0);

        send(edit, input);
        QVERIFY(!rest.isResting());
        QCOMPARE(hints->cursorFlashTime(), 1000);
        // And rests again after the next quiet while.
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
    }

    void inputKeepsTheCursorBlinking()
    {
        CursorRest rest(restAfterMs);
        QTextEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Six waits of 100 ms make 600 ms, three times the rest delay, so the cursor stays awake
        // only if each key restarts the countdown.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(&edit, Qt::Key_B);
            QTest::qWait(restAfterMs / 2);
            QVERIFY(!rest.isResting());
        }
    }

    void pointerMovesDoNotWakeIt()
    {
        CursorRest rest(restAfterMs);
        QTextEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
        QTest::mouseMove(edit.viewport(), QPoint(20, 20));
        QTest::mouseMove(edit.viewport(), QPoint(40, 30));
        QVERIFY(rest.isResting());
    }

    void goingAwayGivesTheBlinkBack()
    {
        {
            // The inner block destroys the object while it is resting, so its destructor has to
            // restore the flash time.
            CursorRest rest(restAfterMs);
            QTRY_VERIFY_WITH_TIMEOUT(rest.isResting(), 10000);
        }
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
    }
};

QTEST_MAIN(TestCursorRest)
#include "test_cursorrest.moc"
