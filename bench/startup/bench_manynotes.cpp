// Start-up of the real program with 2,000 and 10,000 stored notes under its own
// Xvfb: the time until the first note window is mapped, until all are, and the
// process's proportional memory (PSS) once all are there. Also the time a
// second start waits for "--show" to be answered while windows are being made.
#include "benchprocess.h"
#include "notesfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace benchprocess;

namespace {

// Five minutes for all windows to appear. It is checked between polls, so a slow poll can run past
// it.
constexpr qint64 limitMs = 300000;

// Points home and the XDG folders into the temporary directory, so the program finds the generated
// store and not the user's own notes and settings. The platform must be set back to xcb here
// because main put offscreen into the environment that is copied. The removed variables would
// otherwise be inherited from the caller's session.
QProcessEnvironment sessionEnvironment(const QTemporaryDir& dir, const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QUILLMOTE_CLOUD_DIR"));
    env.remove(QStringLiteral("SESSION_MANAGER"));
    return env;
}

// xdotool prints one window id per line, so the number of lines is the number of visible windows.
// A search that fails or prints nothing counts as 0, which the caller takes as nothing mapped yet.
int mappedWindows(const QProcessEnvironment& env, qint64 pid)
{
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid)});
    search.waitForFinished(30000);
    return countLines(search.readAllStandardOutput());
}

bool run(const QString& binary, int noteCount)
{
    QTemporaryDir dir;
    // These names must match the paths in sessionEnvironment, and data/Quillmote must exist before
    // notes.json is written into it.
    for (const char* sub : {"home", "config", "data/Quillmote", "cache", "runtime"})
        QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
    // The XDG runtime directory has to be accessible to its owner alone.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Twenty notes share a height and the heights repeat after nine rows: note 165 gets 40 + 8 ×
    // 70 = 600, and note 180 starts again at 40.
    StoreFile file = benchNotes(noteCount);
    // Spread over the screen rather than far below it.
    for (std::size_t i = 0; i < file.notes.size(); ++i)
        file.notes[i].y = 40 + double((i / 20) % 9) * 70;
    {
        // The inner block closes the file, so its contents are flushed before the program starts
        // and reads it.
        QFile notes(dir.filePath(QStringLiteral("data/Quillmote/notes.json")));
        if (!notes.open(QIODevice::WriteOnly) || notes.write(*storejson::encode(file)) < 0)
            return false;
    }
    // Declared before program, so that on an early return the program is destroyed first, while
    // its X server still exists.
    QProcess xvfb;
    const std::optional<QString> display = startXvfb(xvfb);
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    const QProcessEnvironment env = sessionEnvironment(dir, *display);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    // Started before the process is, so creating the process is part of every figure.
    clock.start();
    program.start(binary, {});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(binary));
        return false;
    }
    const qint64 pid = program.processId();

    std::optional<qint64> first;
    std::optional<qint64> showAnswered;
    int mapped = 0;
    qint64 elapsed = 0;
    while (clock.elapsed() < limitMs && program.state() == QProcess::Running) {
        mapped = mappedWindows(env, pid);
        // Read after the search, so it includes the search itself. A window may have been mapped
        // since the previous poll, which makes the times upper bounds, coarse by about 200 ms plus
        // one search.
        elapsed = clock.elapsed();
        if (mapped > 0 && !first)
            first = elapsed;
        // Asked once, at the first poll that finds some windows but not all. If that poll already
        // finds them all, nothing is measured and no line is printed. Polling stops during the
        // wait, so a slow answer can also delay the moment when the last window is noticed.
        if (first && !showAnswered && mapped < noteCount) {
            QElapsedTimer wait;
            wait.start();
            QProcess show;
            show.setProcessEnvironment(env);
            show.start(binary, {QStringLiteral("--show")});
            show.waitForFinished(30000);
            showAnswered = wait.elapsed();
        }
        if (mapped >= noteCount)
            break;
        QThread::msleep(200); // each poll is a process that lists every window
    }
    // Both are taken while the process is still alive, since its pid tells nothing about it
    // afterwards.
    const std::optional<double> pss = pssMiB(pid);
    const std::optional<double> cpu = cpuMs(pid);

    // The program goes before its X server, so it can quit with its display still there.
    program.terminate();
    program.waitForFinished(30000);
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    // Reached with too few windows when the time ran out or the program ended early; elapsed is
    // then the time of the last poll.
    if (!first || mapped < noteCount) {
        std::fprintf(stderr, "%d notes: only %d windows mapped after %lld ms\n", noteCount, mapped,
                     static_cast<long long>(elapsed));
        return false;
    }
    std::printf("%d notes: first window mapped after %lld ms, all after %lld ms\n", noteCount,
                static_cast<long long>(*first), static_cast<long long>(elapsed));
    if (showAnswered)
        std::printf("%d notes: --show answered in %lld ms while windows were being made\n",
                    noteCount, static_cast<long long>(*showAnswered));
    if (cpu)
        std::printf("%d notes: CPU time of the program until all were mapped: %.0f ms\n", noteCount,
                    *cpu);
    if (pss)
        std::printf("%d notes: PSS then: %.1f MiB\n", noteCount, *pss);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // for the fixture's text layout; the program gets xcb
    QGuiApplication application(argc, argv);
    const QString binary =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUILLMOTE_BIN);
    // Checked up front: without xdotool every search would count 0 windows and the run would only
    // fail after the full five minutes.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "bench_manynotes needs Xvfb and xdotool (scripts/setup.sh --test)\n");
        return 1;
    }
    bool ok = true;
    // run stands on the left of &&, so the 10,000-note case is still measured when the 2,000-note
    // case failed, and the failure is kept in ok.
    for (const int count : {2000, 10000})
        ok = run(binary, count) && ok;
    return ok ? 0 : 1;
}
