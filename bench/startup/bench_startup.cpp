// Start-up of the real program with 200 stored notes under its own Xvfb: the
// time from starting the process until all 200 note windows are mapped, and
// the process's proportional memory (PSS) at that moment.
#include "benchprocess.h"
#include "notesfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// Writes the fixture store into a temporary home, starts Xvfb and then the program with an
// environment pointing at both, and polls xdotool until enough visible windows carry the program's
// pid. Memory and CPU time are read from /proc while the program is still up; then both processes
// are stopped and the figures printed. The exit status is 0 only once the full count was seen; the
// targets are printed, not checked.
constexpr int noteCount = 200;

} // namespace

using namespace benchprocess;

int main(int argc, char* argv[])
{
    // Has to come before the QGuiApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // for the fixture's text layout; the program gets xcb
    QGuiApplication application(argc, argv);
    const QString binary =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUILLMOTE_BIN);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "bench_startup needs Xvfb and xdotool (scripts/setup.sh --test)\n");
        return 1;
    }

    QTemporaryDir dir;
    // mkpath makes missing parents too, so "data/Quillmote" also gives the "data" folder that
    // XDG_DATA_HOME names below.
    for (const char* sub : {"home", "config", "data/Quillmote", "cache", "runtime"})
        QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // QFile buffers what is written; leaving this block closes it, so the store is complete
        // before the program starts.
        QFile notes(dir.filePath(QStringLiteral("data/Quillmote/notes.json")));
        if (!notes.open(QIODevice::WriteOnly) ||
            notes.write(*storejson::encode(benchNotes(noteCount))) < 0)
            return 1;
    }

    QProcess xvfb;
    const std::optional<QString> display = startXvfb(xvfb);
    if (!display) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), *display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    // The environment began as a copy of the caller's, so what could tie the program to the
    // surrounding desktop session is taken out again.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QUILLMOTE_CLOUD_DIR"));
    env.remove(QStringLiteral("SESSION_MANAGER"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    // Started before the process is, so that the cost of creating it counts.
    clock.start();
    program.start(binary, {});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(binary));
        return 1;
    }
    const qint64 pid = program.processId();

    int mapped = 0;
    qint64 elapsed = 0;
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        QProcess search;
        search.setProcessEnvironment(env);
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(pid)});
        search.waitForFinished(5000);
        mapped = countLines(search.readAllStandardOutput());
        // Taken after the search returns, so the figure includes that last xdotool run and is only
        // as fine as one search plus the pause below.
        elapsed = clock.elapsed();
        if (mapped >= noteCount)
            break;
        QThread::msleep(40); // each poll is a process: leave the CPU to the program
    }
    // Both must be read before terminate(), as the /proc entries go away with the process. An
    // empty result only drops its line from the report.
    const std::optional<double> pss = pssMiB(pid);
    const std::optional<double> cpu = cpuMs(pid);

    program.terminate();
    program.waitForFinished(10000);
    // Stopped after the program, which thus keeps its display while it quits.
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    if (mapped < noteCount) {
        std::fprintf(stderr, "only %d of %d windows mapped after %lld ms\n", mapped, noteCount,
                     static_cast<long long>(elapsed));
        return 1;
    }
    std::printf("start-up, %d notes: all windows mapped after %lld ms (target < 1200 ms)\n",
                noteCount, static_cast<long long>(elapsed));
    if (cpu)
        std::printf("CPU time of the program until then: %.0f ms\n", *cpu);
    if (pss)
        std::printf("PSS then: %.1f MiB (target < 150 MiB)\n", *pss);
    return 0;
}
