/*
 * Measures stalls of the event loop by timing the distance between ticks of a short timer. The
 * constructor opens the file and starts the timer, tick() appends a line for each long gap, and
 * parse() turns such lines back into Gap values.
 */
#include "uigaplog.h"

#include <QDeadlineTimer>

std::unique_ptr<UiGapLog> UiGapLog::fromEnvironment()
{
    const QString path = qEnvironmentVariable("QUILLMOTE_UI_GAP_LOG");
    if (path.isEmpty())
        return nullptr;
    auto log = std::make_unique<UiGapLog>(path);
    // When the open failed, the constructor returned before starting the timer, so the object
    // would record nothing.
    if (!log->isOpen())
        return nullptr;
    return log;
}

qint64 UiGapLog::monotonicNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

std::vector<UiGapLog::Gap> UiGapLog::parse(const QByteArray& text)
{
    std::vector<Gap> gaps;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        bool endRead = false;
        bool gapRead = false;
        const Gap gap{fields.value(0).toLongLong(&endRead), fields.value(1).toDouble(&gapRead)};
        // value() yields an empty array for a missing field, which fails to convert; the empty
        // piece after the final newline is dropped this way too.
        if (fields.size() == 2 && endRead && gapRead)
            gaps.push_back(gap);
    }
    return gaps;
}

UiGapLog::UiGapLog(const QString& path)
    : m_file(path)
{
    // Unbuffered: a line is on disk as soon as it is written, even if the
    // program is killed afterwards.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &UiGapLog::tick);
    m_sinceTick.start();
    m_timer.start();
}

void UiGapLog::tick()
{
    const double gapMs = double(m_sinceTick.nsecsElapsed()) / 1e6;
    // Restarted before the write, so time spent writing counts towards the next gap. With
    // 17,250,000 ns elapsed, gapMs is 17.25 and a line is written; exactly 4.0 is not.
    m_sinceTick.start();
    if (gapMs <= reportedGapMs)
        return;
    m_file.write(QByteArray::number(monotonicNs()) + ' ' + QByteArray::number(gapMs, 'f', 2) +
                 '\n');
}
