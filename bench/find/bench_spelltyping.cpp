// Typing into a note of 100,000 characters with spell checking on: the time of
// each keystroke, from the key press until the event loop is idle again, with
// the same typing in the same note with checking off beside it.
#include "benchfigures.h"
#include "notecontroller.h"
#include "notehost.h"
#include "notetextedit.h"
#include "speller.h"
#include "spellhighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

namespace {

// The least a note needs around it: no grid, no other notes, and callbacks that do nothing, so the
// host adds no work of its own to a keystroke.
class BenchHost final : public NoteHost
{
public:
    explicit BenchHost(Speller* speller)
        : m_speller(speller)
    {}
    void noteChanged() override {}
    void remove(NoteController*) override {}
    [[nodiscard]] int gridSize() const override { return 0; }
    [[nodiscard]] bool magneticEdges() const override { return false; }
    [[nodiscard]] std::vector<NoteController*> noteList() const override { return {}; }
    [[nodiscard]] Speller* speller() const override { return m_speller; }

private:
    // Not owned. Null in the runs with checking off; otherwise it points to the speller in main,
    // which outlives each host.
    Speller* m_speller;
};

// Prose with a misspelt word now and then, in paragraphs of paragraphLength
// characters (0: one paragraph), 100,000 characters in all.
QString longText(int paragraphLength)
{
    const QStringList words =
        QStringLiteral(
            "the quick brown fox jumps over a lazy dog while sticky notes wait on the desk "
            "remember to buy milk and bread call the plumber teh meeting moves to tuesday "
            "recieve the parcel before noon and wrte back soon")
            .split(u' ');
    QString text;
    int sinceBreak = 0;
    for (int i = 0; text.size() < 100000; ++i) {
        // Stepping by 7 through 39 words visits each once before repeating, as the two share no
        // factor. Three of the 39 are misspelt, so errors are spread evenly over the text.
        const QString& word = words.at(i * 7 % words.size());
        text += word;
        sinceBreak += int(word.size()) + 1;
        // A paragraph ends with the word that reaches the length, never inside one. For 400 that
        // makes 400 to 408 characters with the break, as the longest word has 8 letters.
        if (paragraphLength > 0 && sinceBreak >= paragraphLength) {
            text += u'\n';
            sinceBreak = 0;
        } else {
            text += u' ';
        }
    }
    text.truncate(100000);
    return text;
}

// The second pass handles what the handlers of the first one posted. Neither pass waits for timers
// that are not due yet.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

struct Times
{
    // Both series grow together: the same index in wall and cpu is the same keystroke.
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Types in the middle of the document, where text lies before and after the cursor. The typed text
// stays, so the note grows by one character per keystroke.
Times typeInto(NoteController& note, int keystrokes)
{
    QTextEdit* edit = note.textView();
    QTextCursor cursor(edit->document());
    cursor.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    edit->setFocus();
    // Scrolling and focus are dealt with here, or the first keystroke would be charged for them.
    settle();
    const QString letters = QStringLiteral("tpyo wrods ");
    Times times;
    for (int i = 0; i < keystrokes; ++i) {
        const QChar c = letters.at(i % letters.size());
        // Holds for lower-case a to z and the space only, which is all that letters contains: t is
        // 19 after a and becomes Key_A + 19, Key_T.
        const int key = c == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - u'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        // sendEvent returns after the widget has handled the event and does not take ownership, so
        // events on the stack will do. Work the widget puts off is caught by settle() before the
        // clocks are read.
        QApplication::sendEvent(edit, &press);
        QApplication::sendEvent(edit, &release);
        settle();
        times.wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        times.cpu.push_back(threadCpuMs() - cpu);
    }
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Swallows Qt's own messages, including those of the application's start, to keep them out of
    // the printed figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    NoteController::setAnimationsEnabled(false);

    Speller speller;
    if (!speller.setLanguage(QStringLiteral("en_US"))) {
        std::fprintf(stderr, "no en_US dictionary: install hunspell-en-us\n");
        return 1;
    }
    std::printf("typing into a 100,000-character note (target: under 5 ms per keystroke)\n");
    constexpr int keystrokes = 300;
    for (const int paragraph : {400, 0}) {
        for (const bool checking : {false, true}) {
            // Declared before the note, so it is destroyed after it and the pointer the note was
            // given stays valid throughout.
            BenchHost host(checking ? &speller : nullptr);
            NoteData data;
            data.text = longText(paragraph);
            data.w = 400;
            data.h = 500;
            NoteController note(data, &host);
            note.window()->show();
            settle();
            if (checking) {
                // Let the first look at the visible part and the idle pass finish,
                // as they would before anyone types.
                auto* highlighter = static_cast<NoteTextEdit*>(note.textView())->spellHighlighter();
                QElapsedTimer idle;
                idle.start();
                // Ends when no block is left unchecked or after 60 seconds, whichever comes first;
                // typing starts in either case. The short sleep keeps the loop from spinning.
                while (highlighter->hasUncheckedBlocks() && idle.elapsed() < 60000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    QThread::msleep(5);
                }
                std::printf("  idle pass over the whole note done after %lld ms\n",
                            static_cast<long long>(idle.elapsed()));
            }
            const QString what = QStringLiteral("  %1, spelling %2")
                                     .arg(paragraph > 0 ? QStringLiteral("paragraphs of 400")
                                                        : QStringLiteral("one paragraph"),
                                          checking ? QStringLiteral("on") : QStringLiteral("off"));
            const Times times = typeInto(note, keystrokes);
            printFigures(qPrintable(what + QStringLiteral(", wall")), times.wall);
            printFigures(qPrintable(what + QStringLiteral(", processor")), times.cpu);
        }
    }
    return 0;
}
