/*
 * Turns save results into steps, timing a run of failures from its first one until a success ends
 * it.
 */
#include "savemonitor.h"

#include <QCoreApplication>

SaveMonitor::Step SaveMonitor::record(const SaveResult& result, qint64 nowMs)
{
    if (result.ok) {
        m_failingSince.reset();
        m_told = false;
        m_lastError.clear();
        return {};
    }
    m_lastError = result.error;
    if (!m_failingSince)
        m_failingSince = nowMs;
    Step step;
    step.retry = true;
    // With the first failure at 5000, one at 34999 only retries and one at 35000 also tells.
    if (!m_told && nowMs - *m_failingSince >= tellAfterMs) {
        m_told = true;
        step.tell = failureText(result.error);
    }
    return step;
}

QString SaveMonitor::failureText(const QString& error)
{
    // The error goes in after translating: the lookup needs the text with its %1 still in place.
    return QCoreApplication::translate("SaveMonitor",
                                       "Your notes cannot be saved: %1\n\nQuillmote keeps them in "
                                       "memory and tries again every few seconds. Do not quit "
                                       "before they are saved, or export them first.")
        .arg(error);
}
