// The real program with a large store under its own Xvfb: 40 notes, each with
// one 900 × 900 picture of random noise (a notes.json of about 130 MB). Prints
// the time until every window is mapped, the memory (PSS) then, and the longest
// wait of the UI thread between a keystroke and the end of the save it causes:
// from inside, as the longest gap between the ticks of a timer on the UI thread
// (the program writes them where QUILLMOTE_UI_GAP_LOG says), and from outside,
// as the round trip of a "show" command sent again and again.
// Then 200 small notes against a bare Qt program opening 200 frameless text
// windows, and the ratio of the two start-ups.
#include "notesfixture.h"
#include "picturestore.h"
#include "richtext.h"
#include "storejson.h"
#include "uigaplog.h"
#include "x11session.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace {

constexpr int smallNotes = 200;
constexpr int smallRounds = 11;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

qint64 mtimeNs(const QString& path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The longest tick gap the program logged that overlaps [from, to] (monotonic
// nanoseconds), or 0 when none did.
double longestGapMs(const QString& log, qint64 from, qint64 to)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    double longest = 0;
    for (const UiGapLog::Gap& gap : UiGapLog::parse(file.readAll()))
        if (gap.endNs >= from && gap.startNs() <= to)
            longest = std::max(longest, gap.ms);
    return longest;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void stop(QProcess& program)
{
    program.terminate();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
    }
}

// Start-up time of a program until count windows are mapped, on a new X server.
std::optional<qint64> startUp(const QString& binary, const QStringList& arguments,
                              const QByteArray& notes, int count)
{
    X11Session session;
    if (!session.start() || !writeFile(session.notesFile(), notes))
        return std::nullopt;
    MapWatcher watcher(session.display());
    if (!watcher.watching())
        return std::nullopt;
    QProcess program;
    program.setProcessEnvironment(session.env());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(binary, arguments);
    if (!program.waitForStarted(5000))
        return std::nullopt;
    const std::optional<qint64> mapped = watcher.waitMapped(program, count, clock);
    stop(program);
    return mapped;
}

int pictures(const QString& binary)
{
    const QByteArray notes = *storejson::encode(pictureStore());
    X11Session session;
    if (!session.start() || !writeFile(session.notesFile(), notes)) {
        std::fprintf(stderr, "cannot set up the X server and the store\n");
        return 1;
    }
    std::printf("%d notes with a 900 x 900 noise picture each: notes.json %.1f MB\n", pictureNotes,
                double(notes.size()) / 1e6);

    MapWatcher watcher(session.display());
    if (!watcher.watching()) {
        std::fprintf(stderr, "cannot watch the X server for mapped windows\n");
        return 1;
    }
    const QString gapLog = QDir(session.runtime()).filePath(QStringLiteral("ui-gaps.log"));
    QProcessEnvironment environment = session.env();
    environment.insert(QStringLiteral("QUILLMOTE_UI_GAP_LOG"), gapLog);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(binary, {});
    if (!program.waitForStarted(5000))
        return 1;
    const std::optional<qint64> mapped = watcher.waitMapped(program, pictureNotes, clock);
    if (!mapped) {
        std::fprintf(stderr, "the windows were not all mapped\n");
        return 1;
    }
    const qint64 pid = program.processId();
    const std::optional<double> cpu = benchprocess::cpuMs(pid);
    std::printf("start-up: all windows mapped after %lld ms (target < 1500 ms); CPU time of the "
                "program until then %.0f ms\n",
                static_cast<long long>(*mapped), cpu.value_or(-1));
    if (const auto pss = benchprocess::pssMiB(pid))
        std::printf("PSS then: %.1f MiB (target < 200 MiB)\n", *pss);
    QThread::msleep(2000);
    if (const auto pss = benchprocess::pssMiB(pid))
        std::printf("PSS 2 s later, every picture painted: %.1f MiB\n", *pss);

    const QString socket = session.instanceSocket();
    if (socket.isEmpty()) {
        std::fprintf(stderr, "no instance socket\n");
        stop(program);
        return 1;
    }
    // With no save running: the longest tick gap over a quiet while, then the
    // same probes as during the saves, as often and as long: what the probe
    // itself costs at worst (raising every window keeps the X server busy).
    const qint64 quietFrom = UiGapLog::monotonicNs();
    QThread::msleep(2000);
    const double quietGap = longestGapMs(gapLog, quietFrom, UiGapLog::monotonicNs());
    std::vector<double> idle;
    QElapsedTimer idleSpan;
    idleSpan.start();
    while (idleSpan.elapsed() < 3000) {
        if (const auto ms = roundTripMs(socket, "show\n"))
            idle.push_back(*ms);
        QThread::msleep(5);
    }

    // Into the first note: a click, then a keystroke, each time.
    const QList<QByteArray> windows = session.visibleWindows(pid);
    const QByteArray geometry =
        session.xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                         QString::fromLatin1(windows.front())});
    int x = 0, y = 0;
    for (const QByteArray& line : geometry.split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    (void)session.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                           QString::number(x + 120), QString::number(y + 50)});

    // A keystroke, then the wait until the save it causes has reached the file.
    // Meanwhile, unless word is empty, a command again and again over the
    // instance socket: "show" as a second start sends it (it raises every
    // window), or a word the program ignores (the bare wait).
    bool saved = true;
    const auto keystroke = [&](const char* what, const QByteArray& word) {
        // "show" gives the focus to the last note: the click brings it back.
        (void)session.xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QThread::msleep(300);
        const qint64 before = mtimeNs(session.notesFile());
        const qint64 keyAt = UiGapLog::monotonicNs();
        QElapsedTimer sinceKey;
        (void)session.xdotool({QStringLiteral("type"), QStringLiteral("x")});
        sinceKey.start();
        std::vector<double> during;
        qint64 savedAfter = -1;
        while (sinceKey.elapsed() < 30000) {
            if (!word.isEmpty())
                if (const auto ms = roundTripMs(socket, word))
                    during.push_back(*ms);
            if (savedAfter < 0 && mtimeNs(session.notesFile()) != before)
                savedAfter = sinceKey.elapsed();
            // A little past the rename: the outcome is taken in on the UI thread.
            if (savedAfter >= 0 && sinceKey.elapsed() > savedAfter + 500)
                break;
            QThread::msleep(5);
        }
        if (savedAfter < 0) {
            std::printf("%s: the keystroke was not saved within 30 s\n", what);
            saved = false;
            return;
        }
        const double gap = longestGapMs(gapLog, keyAt, UiGapLog::monotonicNs());
        std::printf("%s: saved %lld ms after the key (600 ms of it the save delay); longest UI "
                    "tick gap %.1f ms (target < 16 ms)",
                    what, static_cast<long long>(savedAfter), gap);
        if (!during.empty())
            std::printf("; longest \"%s\" round trip %.1f ms over %zu probes",
                        word.trimmed().constData(), *std::max_element(during.begin(), during.end()),
                        during.size());
        std::printf("\n");
    };
    std::printf("UI-thread stall from a keystroke to the end of its save. With no save running, "
                "the longest UI tick gap over 2 s is %.1f ms, and \"show\" round trips take "
                "%.1f ms (median), at most %.1f ms over %zu probes\n",
                quietGap, median(idle), *std::max_element(idle.begin(), idle.end()), idle.size());
    keystroke("first save (every note encoded)", {});
    keystroke("next save", {});
    keystroke("next save, probed", "show\n");
    keystroke("next save, probed", "ping\n");
    QThread::msleep(3000);
    if (const auto pss = benchprocess::pssMiB(pid))
        std::printf("PSS after the saves: %.1f MiB\n", *pss);
    stop(program);
    return saved ? 0 : 1;
}

int smallNotesAgainstBareQt(const QString& binary, const QString& bare)
{
    const QByteArray notes = *storejson::encode(benchNotes(smallNotes));
    std::vector<double> ours;
    std::vector<double> plain;
    std::vector<double> ratios;
    // Interleaved, and compared round by round: the speed of this machine
    // drifts by a quarter between minutes, and the two start-ups of a round
    // share the drift. Which one goes first alternates.
    for (int round = 0; round < smallRounds; ++round) {
        std::optional<qint64> a;
        std::optional<qint64> b;
        if (round % 2 == 0) {
            a = startUp(binary, {}, notes, smallNotes);
            b = startUp(bare, {QString::number(smallNotes)}, notes, smallNotes);
        } else {
            b = startUp(bare, {QString::number(smallNotes)}, notes, smallNotes);
            a = startUp(binary, {}, notes, smallNotes);
        }
        if (!a || !b || *b <= 0) {
            std::fprintf(stderr, "a start-up of %d windows did not finish\n", smallNotes);
            return 1;
        }
        ours.push_back(double(*a));
        plain.push_back(double(*b));
        ratios.push_back(double(*a) / double(*b));
    }
    std::printf("%d small notes: Quillmote %.0f ms, bare Qt with %d frameless text windows "
                "%.0f ms (medians of %d); ratio %.2f (the median of the rounds' ratios, "
                "%.2f to %.2f; target <= 1.2)\n",
                smallNotes, median(ours), smallNotes, median(plain), smallRounds, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come
    qputenv("QT_QPA_PLATFORM", "offscreen");  // for making the store; the programs get xcb
    QGuiApplication application(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "bench_pictures needs Xvfb and xdotool (scripts/setup.sh --test)\n");
        return 1;
    }
    // Another build of the program can be compared through QUILLMOTE_BENCH_BIN.
    const QString other = qEnvironmentVariable("QUILLMOTE_BENCH_BIN");
    const QString binary = other.isEmpty() ? QStringLiteral(QUILLMOTE_BIN) : other;
    const QString bare = QStringLiteral(BARE_WINDOWS_BIN);
    const QStringList parts = application.arguments().mid(1);
    int failed = 0;
    if (parts.isEmpty() || parts.contains(QStringLiteral("pictures")))
        failed |= pictures(binary);
    if (parts.isEmpty() || parts.contains(QStringLiteral("small")))
        failed |= smallNotesAgainstBareQt(binary, bare);
    return failed;
}
