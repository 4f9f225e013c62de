// Saving after one change among 200 notes: each save serialises every note, so
// the notes must not render their rich text again unless it changed.
#include "appcontroller.h"
#include "notesfixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

// Fills a temporary store, lets an AppController load it, and then times 15 rounds. Each round
// changes one note and times saveNow as a whole, then changes another and times the snapshots and
// the store's save separately. The first save must come before the rounds, or its rendering of all
// notes would land in the first sample.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns about every raise(); the figures matter here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Info, critical and fatal messages still reach stderr.
        if (type != QtDebugMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication application(argc, argv);
    QTemporaryDir dir;
    constexpr int noteCount = 200;

    // Both folders lie inside the temporary directory, so no real store is touched.
    StoreFolders folders;
    folders.cloud = dir.filePath(QStringLiteral("no-cloud"));
    folders.local = dir.filePath(QStringLiteral("local"));
    folders.cloudDisplayName = QStringLiteral("no-cloud");
    const Store store(folders);
    if (const SaveResult saved = store.save(benchNotes(noteCount).notes); !saved.ok) {
        std::fprintf(stderr, "cannot save: %s\n", qPrintable(saved.error));
        return 1;
    }

    AppController app(store, dir.filePath(QStringLiteral("settings.json")));
    app.launch();
    // The rounds index the list modulo noteCount, so a shorter list would be read out of bounds.
    if (app.noteList().size() != noteCount) {
        std::fprintf(stderr, "expected %d notes, loaded %zu\n", noteCount, app.noteList().size());
        return 1;
    }
    app.saveNow(); // first save renders every note once

    std::vector<qint64> times;
    std::vector<qint64> snapshotTimes;
    std::vector<qint64> writeTimes;
    for (int round = 0; round < 15; ++round) {
        // Steps of 13 reach note 182 in round 14, and the second change lies 7 further, at most
        // 189. No index comes up twice, so each change falls on a note not typed into before.
        NoteController* note = app.noteList()[std::size_t(round * 13 % noteCount)];
        note->textView()->insertPlainText(QStringLiteral("typed "));
        QElapsedTimer timer;
        timer.start();
        app.saveNow();
        times.push_back(timer.nsecsElapsed());

        // The same work in its two halves, with another note changed.
        app.noteList()[std::size_t((round * 13 + 7) % noteCount)]->textView()->insertPlainText(
            QStringLiteral("typed "));
        // Restarted after the typing, so only the snapshots count, including those of the
        // unchanged notes.
        timer.start();
        std::vector<NoteData> records;
        for (NoteController* each : app.noteList())
            records.push_back(each->snapshot());
        snapshotTimes.push_back(timer.nsecsElapsed());
        timer.start();
        // Saves through the store directly instead of saveNow, because the records are already
        // made and only the writing is to be timed.
        const SaveResult saved = app.store().save(records);
        writeTimes.push_back(timer.nsecsElapsed());
        if (!saved.ok || app.saveMonitor().failing()) {
            std::fprintf(stderr, "cannot save: %s\n", qPrintable(saved.error));
            return 1;
        }
    }
    // Sorts the caller's vector in place and turns nanoseconds into milliseconds. The three
    // medians are taken independently, so the two halves need not add up to the whole.
    const auto median = [](std::vector<qint64>& values) {
        std::sort(values.begin(), values.end());
        return double(values[values.size() / 2]) / 1e6;
    };
    std::printf("saveNow, %d notes, one changed: median %.2f ms (target < 20 ms)\n", noteCount,
                median(times));
    std::printf("  of which snapshots %.2f ms, encoding and atomic write %.2f ms\n",
                median(snapshotTimes), median(writeTimes));
    std::printf("notes.json: %lld bytes\n", static_cast<long long>(QFile(store.fileURL()).size()));
    return 0;
}
