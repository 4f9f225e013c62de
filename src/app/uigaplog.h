// For measuring how long the UI thread stops answering: a timer ticking every
// few milliseconds writes each late tick to a file, as "<end> <gap>" where end
// is the monotonic clock in nanoseconds (the clock of every process on the
// machine) and gap the milliseconds since the tick before. Started only when
// the environment names the file (QUILLMOTE_UI_GAP_LOG), for benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class UiGapLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int tickMs = 2;
    // Ticks later than this are written; shorter ones are the timer's jitter.
    static constexpr double reportedGapMs = 4.0;

    struct Gap
    {
        qint64 endNs = 0; // the late tick
        double ms = 0;    // since the tick before
        [[nodiscard]] qint64 startNs() const { return endNs - qint64(ms * 1e6); }
    };
    // The clock of the log's lines, in nanoseconds.
    static qint64 monotonicNs();
    // The gaps of a log's text; lines that do not read as one are skipped.
    static std::vector<Gap> parse(const QByteArray& text);

    // Null when the environment names no file or the file cannot be opened.
    static std::unique_ptr<UiGapLog> fromEnvironment();

    explicit UiGapLog(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }

private:
    void tick();

    QFile m_file;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
};
