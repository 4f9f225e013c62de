// What a sticky-notes program running from login to logout costs: private
// memory (USS), wake-ups per second at rest, start-up with many notes and with
// a store of large pictures. The real program, a bare Qt floor (frameless text
// windows and nothing else) and xpad, each on an X server of its own, with and
// without a window manager (openbox). Every figure is the median of rounds in
// which the programs take turns. Private memory counts a library's page as
// private while no other process maps it: with other Qt programs running
// (a test suite, a desktop's own), every program's figure falls by megabytes,
// so measure on a machine where nothing else of Qt runs.
//
//   bench_footprint [rest] [large] [pictures] [parse]     (all when none given)
//   FOOTPRINT_ROUNDS=3 FOOTPRINT_IDLE_SECONDS=60 FOOTPRINT_COUNTS=200,1000
//   FOOTPRINT_BREAKDOWN=1 (the large stores' private memory by mapping)
//   QUILLMOTE_BENCH_BIN=/other/build QUILLMOTE_BENCH_EARLIER=/earlier/build
#include "notesfixture.h"
#include "picturestore.h"
#include "storejson.h"
#include "x11session.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Earlier: another build of the program (QUILLMOTE_BENCH_EARLIER), spelling
// off, run in the same rounds: before and after a change side by side.
enum class Program
{
    Quillmote,
    // Runs the same binary as Quillmote; the two differ only in the checkSpelling value of the
    // settings file that Run writes.
    QuillmoteSpelling,
    Earlier,
    Floor,
    Xpad
};

const char* name(Program program)
{
    switch (program) {
    case Program::Quillmote:
        return "Quillmote";
    case Program::QuillmoteSpelling:
        return "Quillmote, spelling on";
    case Program::Earlier:
        return "earlier build";
    case Program::Floor:
        return "bare Qt floor";
    case Program::Xpad:
        return "xpad";
    }
    return "";
}

// The values of one table cell, one per round that gave a result. A round that failed adds
// nothing, so the median is taken over the others.
struct Figures
{
    std::vector<double> values;

    void add(std::optional<double> value)
    {
        if (value)
            values.push_back(*value);
    }
    [[nodiscard]] std::optional<double> median() const
    {
        if (values.empty())
            return std::nullopt;
        // Sorts a copy, so values keeps the order of the rounds. An odd count gives the middle
        // value, an even one the mean of the middle two: 4 and 8 give 6.
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    [[nodiscard]] QString text(int decimals) const
    {
        const auto middle = median();
        if (!middle)
            return QStringLiteral("—");
        // There is at least one value here, as median() has returned one. With one decimal, 10.2,
        // 11.0 and 10.6 become "10.6 (10.2–11.0)".
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return QStringLiteral("%1 (%2–%3)")
            .arg(*middle, 0, 'f', decimals)
            .arg(*low, 0, 'f', decimals)
            .arg(*high, 0, 'f', decimals);
    }
};

int rounds()
{
    // A variable that is unset or not a number reads as 0, so it falls back to the default just as
    // zero and negative numbers do.
    const int n = qEnvironmentVariableIntValue("FOOTPRINT_ROUNDS");
    return n > 0 ? n : 3;
}

int idleSeconds()
{
    const int n = qEnvironmentVariableIntValue("FOOTPRINT_IDLE_SECONDS");
    return n > 0 ? n : 60;
}

// The window images a program shares with the X server (MIT-SHM: a memfd
// Xvfb hands out, or a System V segment) count as private until the server
// first reads each page, so at the same moment of two runs of one program
// they differ by megabytes.
enum class XImages
{
    Counted,
    LeftOut,
};

// The private memory (KiB) of each mapping in /proc/PID/smaps, with its path
// ("[heap]", "" for anonymous memory), in the file's order; none once the
// process is gone.
std::optional<std::vector<std::pair<QByteArray, double>>> privateMappings(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::vector<std::pair<QByteArray, double>> mappings;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && (colon < 0 || colon > space)) { // a mapping's first line
            const QList<QByteArray> fields = line.simplified().split(' ');
            mappings.emplace_back(fields.size() > 5 ? fields.at(5) : QByteArray(), 0.0);
        } else if (!mappings.empty() &&
                   (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))) {
            mappings.back().second += line.mid(colon + 1).trimmed().split(' ').first().toDouble();
        }
    }
    if (mappings.empty())
        return std::nullopt;
    return mappings;
}

// Private memory (USS): the sum over the mappings of /proc/PID/smaps, the
// same as smaps_rollup gives when the X server's images are counted.
std::optional<double> ussMiB(qint64 pid, XImages images = XImages::Counted)
{
    const auto mappings = privateMappings(pid);
    if (!mappings)
        return std::nullopt;
    double kib = 0;
    for (const auto& [path, size] : *mappings) {
        const bool sharedWithX = path.startsWith("/memfd:xorg") || path.startsWith("/SYSV");
        if (!sharedWithX || images == XImages::Counted)
            kib += size;
    }
    return kib / 1024.0;
}

// FOOTPRINT_BREAKDOWN=1: where a program's private memory lies, by mapping
// (a library by its file name, "[heap]", "[anon]" for the rest), largest
// first, on standard error.
void printBreakdown(qint64 pid, const char* program, bool windowManager)
{
    if (!qEnvironmentVariableIsSet("FOOTPRINT_BREAKDOWN"))
        return;
    const auto mappings = privateMappings(pid);
    if (!mappings)
        return;
    std::map<QByteArray, double> kib;
    for (const auto& [path, size] : *mappings) {
        QByteArray name = path.isEmpty() ? QByteArrayLiteral("[anon]") : path;
        if (const qsizetype slash = name.lastIndexOf('/'); slash >= 0)
            name = name.mid(slash + 1);
        kib[name] += size;
    }
    std::vector<std::pair<double, QByteArray>> sorted;
    for (const auto& [mapping, size] : kib)
        sorted.emplace_back(size, mapping);
    std::sort(sorted.rbegin(), sorted.rend());
    std::fprintf(stderr, "private memory of %s (%s), KiB:\n", program,
                 windowManager ? "openbox" : "no window manager");
    for (std::size_t i = 0; i < sorted.size() && sorted[i].first >= 64; ++i)
        std::fprintf(stderr, "  %8.0f  %s\n", sorted[i].first, sorted[i].second.constData());
}

// Context switches of each thread of a process so far: each time a thread
// sleeps and wakes again counts one.
std::map<QString, qint64> contextSwitches(qint64 pid)
{
    std::map<QString, qint64> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // Each folder here is named after the id of one thread. A process that does not exist has no
    // such folder, so the map stays empty.
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(id + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue; // the thread ended meanwhile
        // Adds the switches in which the thread gave up the processor itself and those in which it
        // was preempted.
        qint64 total = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        counts[id] = total;
    }
    return counts;
}

// Wake-ups of a process over a while, read once a second from outside so
// that threads which end meanwhile (an idle thread pool's) still count.
class WakeupCount
{
public:
    // The first reading is the baseline. The last one starts as a copy of it, so without a sample
    // the rate is zero rather than the count since launch.
    explicit WakeupCount(qint64 pid)
        : m_pid(pid)
        , m_first(contextSwitches(pid))
        , m_last(m_first)
    {}

    void sample()
    {
        // Overwrites the counts of living threads and leaves the others alone, so a thread that
        // has ended keeps the count of its last sample.
        for (const auto& [id, count] : contextSwitches(m_pid))
            m_last[id] = count;
    }

    [[nodiscard]] std::optional<double> perSecond(double seconds) const
    {
        // An empty baseline means the process could not be read, which must not pass for a program
        // with no wake-ups at all.
        if (m_first.empty())
            return std::nullopt;
        qint64 total = 0;
        for (const auto& [id, count] : m_last) {
            // A thread born after the baseline counts from zero. If one goes from 100 to 160 and a
            // new one reaches 30, 60 seconds give (60 + 30) / 60 = 1.5 per second.
            const auto first = m_first.find(id);
            total += count - (first == m_first.end() ? 0 : first->second);
        }
        return double(total) / seconds;
    }

private:
    qint64 m_pid;
    std::map<QString, qint64> m_first;
    // Holds every id of m_first, since it starts as a copy and nothing is erased, plus the threads
    // that came later.
    std::map<QString, qint64> m_last;
};

// Makes the folders above the file as needed and replaces an existing file. A write that takes
// fewer bytes than given counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString binaryOf(Program program)
{
    switch (program) {
    case Program::Quillmote:
    case Program::QuillmoteSpelling: {
        const QString other = qEnvironmentVariable("QUILLMOTE_BENCH_BIN");
        return other.isEmpty() ? QStringLiteral(QUILLMOTE_BIN) : other;
    }
    case Program::Earlier:
        // Empty when the variable is not set, but withEarlier() adds this program to a list only
        // when it is.
        return qEnvironmentVariable("QUILLMOTE_BENCH_EARLIER");
    case Program::Floor:
        return QStringLiteral(FLOOR_BIN);
    case Program::Xpad:
        // An empty path cannot get here from main, which stops at the start when xpad is not
        // installed.
        return QStandardPaths::findExecutable(QStringLiteral("xpad"));
    }
    return {};
}

// xpad keeps one pair of files per pad in its configuration folder.
bool writeXpadPads(const QString& configHome, int count)
{
    const QString folder = configHome + QStringLiteral("/xpad/");
    bool ok = writeFile(folder + QStringLiteral("default-style"),
                        "decorations 0\nheight 220\nwidth 240\ntray_enabled 0\n"
                        "autostart_wait_systray 0\nautostart_display_pads 2\n");
    for (int i = 0; i < count; ++i) {
        // Six digits with leading zeros, 7 becoming "000007". The id names both files of a pad,
        // and the info file refers to the content file by it.
        const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        // After a first failure ok stays false and the remaining files are skipped.
        ok = ok && writeFile(folder + QStringLiteral("content-") + id,
                             (QStringLiteral("Note %1\n").arg(i) +
                              QStringLiteral("Some words to remember, a list of things to do "
                                             "today. ")
                                  .repeated(4))
                                 .toUtf8());
        ok = ok && writeFile(folder + QStringLiteral("info-") + id,
                             QStringLiteral("width 240\nheight 220\nx %1\ny %2\nfollow_font 1\n"
                                            "follow_color 1\nsticky 0\nhidden 0\ncontent "
                                            "content-%3\n")
                                 .arg(benchNotePosition(i).x())
                                 .arg(benchNotePosition(i).y())
                                 .arg(id)
                                 .toUtf8());
    }
    return ok;
}

// One program on an X server of its own, openbox on it when asked.
class Run
{
public:
    // Sets up the server, the program's files, the window manager and the watcher, then launches
    // the program. A step that fails returns early with m_started still false; the object exists
    // all the same, and waitMapped() then gives no value.
    Run(Program program, const QByteArray& notes, int windows, bool windowManager)
        : m_program(program)
        , m_windows(windows)
    {
        if (!m_session.start())
            return;
        const QString config = m_session.env().value(QStringLiteral("XDG_CONFIG_HOME"));
        bool ready = true;
        QStringList arguments;
        switch (program) {
        case Program::Quillmote:
        case Program::QuillmoteSpelling:
        case Program::Earlier:
            // Checked for updates today: the daily check's download is not
            // what a day at rest costs.
            ready = writeFile(m_session.notesFile(), notes) &&
                    writeFile(config + QStringLiteral("/Quillmote/settings.json"),
                              QStringLiteral("{\"checkSpelling\": %1, \"launchedBefore\": true, "
                                             "\"lastUpdateCheck\": {\"date\": \"%2\"}}")
                                  .arg(program == Program::QuillmoteSpelling ? "true" : "false",
                                       QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                                  .toUtf8());
            break;
        case Program::Floor:
            // The floor reads no notes; it is told on its command line how many windows to open.
            arguments << QString::number(windows);
            break;
        case Program::Xpad:
            ready = writeXpadPads(config, windows);
            break;
        }
        // The window manager has to be up before the program starts, so that it handles the
        // windows from the first one on.
        if (!ready || (windowManager && !startWindowManager()))
            return;
        // Watching begins before the launch, or windows mapped early could be missed.
        m_watcher.emplace(m_session.display());
        if (!m_watcher->watching())
            return;
        m_process.setProcessEnvironment(m_session.env());
        // xpad complains on every start of a missing tray and session helper.
        if (program == Program::Xpad)
            m_process.setStandardErrorFile(QProcess::nullDevice());
        else
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Started right before the launch, so creating the process is part of the start-up time.
        m_clock.start();
        m_process.start(binaryOf(program), arguments);
        // Waits for the process to exist, not for its windows; those are the business of
        // waitMapped().
        m_started = m_process.waitForStarted(5000);
    }
    // Ends the program first and the window manager after it, while their X server is still
    // running. Each is asked to quit and has 20 seconds to do so before it is killed. The wait
    // after the kill makes sure that no process is left when the QProcess objects go.
    ~Run()
    {
        for (QProcess* process : {&m_process, &m_windowManager}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(20000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Milliseconds until every window is mapped.
    [[nodiscard]] std::optional<double> waitMapped()
    {
        if (!m_started)
            return std::nullopt;
        // The clock has been running since just before the launch, not since this call.
        const auto ms = m_watcher->waitMapped(m_process, m_windows, m_clock);
        return ms ? std::optional(double(*ms)) : std::nullopt;
    }

    // Zero when the process is not running. There is no /proc/0, so ussMiB() and WakeupCount then
    // come out without a value.
    [[nodiscard]] qint64 pid() const { return m_process.processId(); }

    // A click into the middle of one window: its text has the focus, the
    // cursor blinks, as after a user's last keystroke.
    void focusOneWindow()
    {
        const QList<QByteArray> windows = m_session.visibleWindows(pid());
        if (windows.isEmpty())
            return;
        // The shell form of the geometry has one NAME=value per line. The click goes to half the
        // width and two thirds of the height: a window of 240 x 220 at 100, 50 is clicked at 220,
        // 196.
        int x = 0, y = 0, w = 0, h = 0;
        for (const QByteArray& line :
             m_session
                 .xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                           QString::fromLatin1(windows.back())})
                 .split('\n')) {
            const int value = line.mid(line.indexOf('=') + 1).toInt();
            if (line.startsWith("X="))
                x = value;
            else if (line.startsWith("Y="))
                y = value;
            else if (line.startsWith("WIDTH="))
                w = value;
            else if (line.startsWith("HEIGHT="))
                h = value;
        }
        (void)m_session.xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                 QString::number(x + w / 2), QString::number(y + h * 2 / 3)});
        (void)m_session.xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

private:
    bool startWindowManager()
    {
        m_windowManager.setProcessEnvironment(m_session.env());
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_windowManager.waitForStarted(5000))
            return false;
        // Running once it names itself on the root window.
        QElapsedTimer wait;
        // A started process is not yet a working window manager, so the root window is asked again
        // every 50 ms. The loop gives up after 10 seconds, or at once when openbox quits.
        wait.start();
        while (wait.elapsed() < 10000 && m_windowManager.state() == QProcess::Running) {
            QProcess xprop;
            xprop.setProcessEnvironment(m_session.env());
            xprop.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(5000);
            // xprop prints "window id" only when the property is set; otherwise it reports that
            // there is none.
            if (xprop.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    Program m_program;
    int m_windows;
    // Declared before the processes and the watcher, so it is destroyed after them and the server
    // outlives its clients.
    X11Session m_session;
    QProcess m_windowManager;
    // Optional because it needs the display, which is known only once the server has started.
    std::optional<MapWatcher> m_watcher;
    QProcess m_process;
    QElapsedTimer m_clock;
    // True only when each step of the constructor has succeeded.
    bool m_started = false;
};

// Figures of one case, per program and window-manager mode.
using Key = std::pair<Program, bool>;
using Table = std::map<Key, Figures>;

struct Row
{
    QString what;
    // Digits after the point for this row; milliseconds are printed with none.
    int decimals;
    Table figures;
};

// Prints a Markdown table with two lines per row, without and with the window manager: one column
// per program, then one ratio per build. A missing figure is printed as a dash, so a case need not
// have run every program.
void printRows(const std::vector<Row>& rows, const std::vector<Program>& programs)
{
    // Each build of the program against the floor.
    std::vector<Program> ratios{Program::Quillmote};
    if (std::find(programs.begin(), programs.end(), Program::Earlier) != programs.end())
        ratios.push_back(Program::Earlier);
    std::printf("\n| case | window manager |");
    for (Program program : programs)
        std::printf(" %s |", name(program));
    for (Program program : ratios)
        std::printf(" %s / floor |", name(program));
    std::printf("\n|---|---|");
    // One separator for each program and each ratio; those of the two leading columns are already
    // printed.
    for (std::size_t i = 0; i < programs.size() + ratios.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Row& row : rows) {
        for (bool wm : {false, true}) {
            std::printf("| %s | %s |", qPrintable(row.what), wm ? "openbox" : "none");
            for (Program program : programs) {
                // Looked up with find, since the rows are const and a missing program must not
                // gain an empty entry.
                const auto it = row.figures.find({program, wm});
                std::printf(" %s |", it == row.figures.end()
                                         ? "—"
                                         : qPrintable(it->second.text(row.decimals)));
            }
            // The ratio is that of the two medians in the same window-manager mode: 45 MiB against
            // 30 gives 1.50×. A floor of zero, possible for wake-ups, gives a dash instead of a
            // division by zero.
            const auto floor = row.figures.find({Program::Floor, wm});
            for (Program program : ratios) {
                const auto ours = row.figures.find({program, wm});
                if (ours != row.figures.end() && floor != row.figures.end() &&
                    ours->second.median() && floor->second.median() && *floor->second.median() > 0)
                    std::printf(" %.2f× |", *ours->second.median() / *floor->second.median());
                else
                    std::printf(" — |");
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

// The programs compared, with the earlier build when one is named.
std::vector<Program> withEarlier(std::vector<Program> programs)
{
    // Goes second, right behind the current build, so that their columns stand side by side. The
    // list must hold at least one program.
    if (!qEnvironmentVariableIsEmpty("QUILLMOTE_BENCH_EARLIER"))
        programs.insert(programs.begin() + 1, Program::Earlier);
    return programs;
}

std::vector<Program> turn(std::vector<Program> programs, int round)
{
    // Moves the start of the list on by one each round, so no program always goes first. A, B, C
    // becomes B, C, A in round 1 and is back to A, B, C in round 3. An empty list would divide by
    // zero.
    std::rotate(programs.begin(), programs.begin() + round % int(programs.size()), programs.end());
    return programs;
}

// Memory with one note (spelling off and on: the dictionary's cost), and the
// wake-ups of five notes at rest: all programs of a round side by side, each on
// its own server, so the minute of counting is shared.
void rest()
{
    // Encoded once, so every program and round reads the same bytes.
    const QByteArray one = *storejson::encode(benchNotes(1));
    const QByteArray five = *storejson::encode(benchNotes(5));
    const std::vector<Program> programs = withEarlier(
        {Program::Quillmote, Program::QuillmoteSpelling, Program::Floor, Program::Xpad});
    Row memory{QStringLiteral("1 note, USS (MiB)"), 1, {}};
    Row wakeups{QStringLiteral("5 notes at rest, wake-ups per second"), 2, {}};
    for (int round = 0; round < rounds(); ++round) {
        for (bool wm : {false, true}) {
            // Memory is measured with one program at a time: each Run ends its processes before
            // the next pass creates its own.
            for (Program program : turn(programs, round)) {
                Run run(program, one, 1, wm);
                if (!run.waitMapped())
                    continue;
                run.focusOneWindow();
                QThread::msleep(4000); // the dictionary and what follows the launch
                memory.figures[{program, wm}].add(ussMiB(run.pid()));
            }
            // Held by pointer because a Run can be neither copied nor moved. All of them stay
            // alive until the counting is over.
            std::vector<std::unique_ptr<Run>> runs;
            for (Program program : turn(programs, round))
                runs.push_back(std::make_unique<Run>(program, five, 5, wm));
            // The time is not kept here; the wait only makes sure that the windows are there
            // before one is clicked.
            for (auto& run : runs) {
                if (run->waitMapped())
                    run->focusOneWindow();
            }
            QThread::msleep(10000 + 1000);
            // The baselines are taken after the pause, which leaves start-up and the clicks out of
            // the count.
            std::vector<WakeupCount> counts;
            for (auto& run : runs)
                counts.emplace_back(run->pid());
            for (int second = 0; second < idleSeconds(); ++second) {
                QThread::sleep(1);
                for (WakeupCount& count : counts)
                    count.sample();
            }
            // runs and counts are in the order of turn(programs, round), so the same call gives
            // the program at index i. A run that did not start has an empty baseline and adds no
            // figure.
            for (std::size_t i = 0; i < runs.size(); ++i)
                wakeups.figures[{turn(programs, round)[i], wm}].add(
                    counts[i].perSecond(idleSeconds()));
        }
        // Progress goes to stderr, so the tables can be redirected on their own.
        std::fprintf(stderr, "rest: round %d of %d done\n", round + 1, rounds());
    }
    printRows({memory, wakeups}, programs);
    for (bool wm : {false, true}) {
        // The brackets create an empty entry when nothing was measured; it has no median, and the
        // line below is left out.
        const auto on = memory.figures[{Program::QuillmoteSpelling, wm}].median();
        const auto off = memory.figures[{Program::Quillmote, wm}].median();
        if (on && off)
            std::printf("spelling dictionary (%s): %.1f MiB of private memory\n",
                        wm ? "openbox" : "no window manager", *on - *off);
    }
}

// 200 and 1,000 notes: time until all windows are mapped, and memory then.
void large()
{
    std::vector<Row> rows;
    std::vector<int> counts{200, 1000};
    // FOOTPRINT_COUNTS=1000 for one size alone.
    if (const QString only = qEnvironmentVariable("FOOTPRINT_COUNTS"); !only.isEmpty()) {
        counts.clear();
        for (const QString& count : only.split(u','))
            counts.push_back(count.toInt());
    }
    for (int count : counts) {
        const QByteArray notes = *storejson::encode(benchNotes(count));
        std::vector<Program> programs = withEarlier({Program::Quillmote, Program::Floor});
        if (count <= 200)
            programs.push_back(Program::Xpad);
        Row start{QStringLiteral("%1 notes, all windows shown (ms)").arg(count), 0, {}};
        Row memory{QStringLiteral("%1 notes, USS (MiB)").arg(count), 1, {}};
        Row ownMemory{QStringLiteral("%1 notes, USS without the window images shared with X (MiB)")
                          .arg(count),
                      1,
                      {}};
        for (int round = 0; round < rounds(); ++round) {
            for (bool wm : {false, true}) {
                for (Program program : turn(programs, round)) {
                    Run run(program, notes, count, wm);
                    const auto mapped = run.waitMapped();
                    if (!mapped)
                        continue;
                    start.figures[{program, wm}].add(mapped);
                    QThread::msleep(3000);
                    memory.figures[{program, wm}].add(ussMiB(run.pid()));
                    ownMemory.figures[{program, wm}].add(ussMiB(run.pid(), XImages::LeftOut));
                    printBreakdown(run.pid(), name(program), wm);
                }
            }
            std::fprintf(stderr, "%d notes: round %d of %d done\n", count, round + 1, rounds());
        }
        rows.push_back(start);
        rows.push_back(memory);
        rows.push_back(ownMemory);
    }
    printRows(rows, withEarlier({Program::Quillmote, Program::Floor, Program::Xpad}));
}

// 40 notes with a large picture each: start-up and memory with every picture
// painted.
void pictures()
{
    const QByteArray notes = *storejson::encode(pictureStore());
    std::printf("\n%d notes with a 900 x 900 picture each: notes.json %.1f MB\n", pictureNotes,
                double(notes.size()) / 1e6);
    Row start{QStringLiteral("40 pictures, all windows shown (ms)"), 0, {}};
    Row pss{QStringLiteral("40 pictures, PSS, every picture painted (MiB)"), 1, {}};
    Row uss{QStringLiteral("40 pictures, USS, every picture painted (MiB)"), 1, {}};
    for (int round = 0; round < rounds(); ++round) {
        // Changes which mode comes first: round 0 starts with the window manager, round 1 without
        // it, so neither always has the earlier place.
        for (bool wm : {round % 2 == 0, round % 2 != 0}) {
            for (Program program : turn(withEarlier({Program::Quillmote}), round)) {
                Run run(program, notes, pictureNotes, wm);
                const auto mapped = run.waitMapped();
                if (!mapped)
                    continue;
                start.figures[{program, wm}].add(mapped);
                QThread::msleep(3000);
                // PSS counts shared pages in proportion to the processes that share them, USS
                // leaves them out. Both are read from the same running process, one right after
                // the other.
                pss.figures[{program, wm}].add(benchprocess::pssMiB(run.pid()));
                uss.figures[{program, wm}].add(ussMiB(run.pid()));
            }
        }
    }
    // The floor does not run here, so the ratio columns hold dashes.
    printRows({start, pss, uss}, withEarlier({Program::Quillmote}));
}

// Reading the 130 MB notes.json into notes, in this process.
void parse()
{
    const QByteArray notes = *storejson::encode(pictureStore());
    Figures ms;
    // At least five rounds, as one takes little time next to starting programs: a setting of 3
    // still gives 5, while 8 gives 8.
    for (int round = 0; round < std::max(5, rounds()); ++round) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<StoreFile> file = storejson::decode(notes);
        // Read before the result is checked, so only the decoding is timed.
        ms.add(double(clock.nsecsElapsed()) / 1e6);
        // A store that comes back incomplete would make the time meaningless, so no figure is
        // printed at all.
        if (!file || int(file->notes.size()) != pictureNotes) {
            std::fprintf(stderr, "the store of pictures does not read back\n");
            return;
        }
    }
    std::printf("\nreading and parsing notes.json of %.1f MB: %s ms\n", double(notes.size()) / 1e6,
                qPrintable(ms.text(0)));
}

} // namespace

int main(int argc, char* argv[])
{
    // Into a pipe or file, stdout would be buffered in large blocks. By line, its output appears
    // as it is made and keeps its place beside the progress on stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen"); // for making the stores; the programs get xcb
    QGuiApplication application(argc, argv);
    // Checked before anything is measured and whichever parts are asked for, so a missing tool
    // does not show up halfway through a long run.
    for (const char* tool : {"Xvfb", "xdotool", "openbox", "xprop", "xpad"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "bench_footprint needs %s (scripts/setup.sh --test)\n", tool);
            return 1;
        }
    }
    const QStringList parts = application.arguments().mid(1);
    // No arguments select every part. "rest parse" selects those two, which still run in the order
    // below, not in the order given.
    const auto wanted = [&parts](const char* part) {
        return parts.isEmpty() || parts.contains(QString::fromLatin1(part));
    };
    std::printf("medians of %d rounds (lowest–highest); wake-ups counted over %d s after 10 s "
                "without input\n",
                rounds(), idleSeconds());
    if (wanted("rest"))
        rest();
    if (wanted("large"))
        large();
    if (wanted("pictures"))
        pictures();
    if (wanted("parse"))
        parse();
    return 0;
}
