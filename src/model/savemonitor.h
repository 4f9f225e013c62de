// What follows a save's outcome: retry a failed save every few seconds until
// one succeeds, tell the user once when saving has failed for a while, and ask
// before quitting while the notes cannot be written. No timers, no widgets:
// the caller passes the time and acts on the answer.
#pragma once

#include "store.h"

#include <QString>

#include <optional>

class SaveMonitor final
{
public:
    static constexpr int retryIntervalMs = 3000;
    static constexpr qint64 tellAfterMs = 30000;

    struct Step
    {
        bool retry = false;          // save again in retryIntervalMs
        std::optional<QString> tell; // the text to show the user, once
    };

    // nowMs: any clock that only goes forward (milliseconds).
    [[nodiscard]] Step record(const SaveResult& result, qint64 nowMs);

    [[nodiscard]] bool failing() const { return m_failingSince.has_value(); }
    // Quitting now would lose what is only in memory.
    [[nodiscard]] bool askBeforeQuit() const { return failing(); }
    [[nodiscard]] QString lastError() const { return m_lastError; }

    // "The notes cannot be saved: <why>" and what the user may do.
    [[nodiscard]] static QString failureText(const QString& error);

private:
    std::optional<qint64> m_failingSince;
    bool m_told = false;
    QString m_lastError;
};
