// The real program started under its own Xvfb, and what /proc says about it:
// shared by the start-up benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

#include <optional>

#include <unistd.h>

namespace benchprocess {

inline std::optional<QString> startXvfb(QProcess& xvfb)
{
    for (int display = 91; display < 120; ++display) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        const QString name = QStringLiteral(":%1").arg(display);
        xvfb.start(QStringLiteral("Xvfb"), {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1440x900x24"),
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000))
            return std::nullopt;
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10000) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                return name;
            if (xvfb.state() != QProcess::Running)
                break;
            QThread::msleep(20);
        }
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return std::nullopt;
}

inline int countLines(const QByteArray& bytes)
{
    int n = 0;
    for (const QByteArray& line : bytes.split('\n'))
        n += line.trimmed().isEmpty() ? 0 : 1;
    return n;
}

inline std::optional<double> pssMiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

// User and system CPU time the process has used so far: less sensitive than the
// wall-clock figure to other work on the machine.
inline std::optional<double> cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields counted here follow its ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace benchprocess
