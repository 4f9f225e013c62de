// Find in Notes over 1,000 notes of 500 characters: the time of each keystroke
// in the search field, search and list of results together, and of the search
// alone.
#include "benchfigures.h"
#include "findwindow.h"
#include "notesearch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QUuid>

#include <list>

namespace {

// Texts depend only on the note's number, so they are the same on every run; the ids alone are new
// each time.
std::vector<FindWindow::Source> makeNotes()
{
    const QStringList words =
        QStringLiteral("café crème milk bread butter meeting plan call friday garden needle "
                       "letter parcel post office book chapter tea kettle hay straw Ärger über")
            .split(u' ');
    std::vector<FindWindow::Source> notes;
    for (int n = 0; n < 1000; ++n) {
        FindWindow::Source source;
        source.id = QUuid::createUuid();
        source.colorIndex = n % 6;
        QString text = QStringLiteral("Note %1\n").arg(n);
        // Starts at word n and steps by 3 through the 23 words. As 3 does not divide 23, all of
        // them come by before one repeats: note 0 begins with café, bread, plan.
        for (int i = n; text.size() < 500; i += 3) {
            text += words.at(i % words.size());
            text += (i % 11 == 0) ? u'\n' : u' ';
        }
        // The last word can run past the limit, so the cut is what makes each note exactly 500
        // characters long.
        text.truncate(500);
        source.text = text;
        notes.push_back(source);
    }
    return notes;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to be set before the application object is made, since the platform plugin is chosen
    // during its construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::vector<FindWindow::Source> notes = makeNotes();
    FindWindow window([&notes] { return notes; }, {});
    window.show();
    QCoreApplication::processEvents();

    std::printf("Find in Notes over 1,000 notes of 500 characters "
                "(target: under 10 ms per keystroke)\n");
    const QString query = QStringLiteral("cafe milk friday needle");
    std::vector<double> perKey;
    std::vector<double> perKeyCpu;
    std::vector<double> pure;
    std::vector<double> pureCpu;
    // A list, because searchable keeps pointers to these elements. Appending to a list leaves them
    // where they are, while a growing vector would move them and leave the pointers dangling.
    std::list<notesearch::Folded> folded;
    std::vector<notesearch::Note> searchable;
    for (const FindWindow::Source& note : notes) {
        folded.push_back(notesearch::fold(note.text));
        searchable.push_back({&folded.back(), note.text, note.changed});
    }
    for (int round = 0; round < 5; ++round) {
        // Types the 23 characters of the query as growing prefixes, "c", "ca", "caf" and so on.
        // Five rounds give 115 values in each of the four series.
        for (qsizetype length = 1; length <= query.size(); ++length) {
            const QString typed = query.left(length);
            QElapsedTimer timer;
            timer.start();
            double cpu = threadCpuMs();
            window.field()->setText(typed); // runs the search and fills the list
            QCoreApplication::processEvents();
            perKey.push_back(double(timer.nsecsElapsed()) / 1e6);
            perKeyCpu.push_back(threadCpuMs() - cpu);

            timer.restart();
            cpu = threadCpuMs();
            // The result lives until the end of this pass, so freeing it falls outside both
            // clocks.
            const auto hits = notesearch::search(typed, searchable, FindWindow::maxRows);
            pure.push_back(double(timer.nsecsElapsed()) / 1e6);
            pureCpu.push_back(threadCpuMs() - cpu);
        }
        window.field()->clear();
    }
    printFigures("  keystroke: search and results list, wall", perKey);
    printFigures("  keystroke: search and results list, processor", perKeyCpu);
    printFigures("  search alone, wall", pure);
    printFigures("  search alone, processor", pureCpu);
    QElapsedTimer timer;
    timer.start();
    for (const FindWindow::Source& note : notes)
        folded.push_back(notesearch::fold(note.text));
    std::printf("  folding all 1,000 notes once (first search): %.2f ms\n",
                double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
