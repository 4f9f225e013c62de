// What a finished update check shows, and when a check is due at launch.
#pragma once

#include "updateinfo.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <optional>
#include <vector>

namespace updatecheck {

// The buttons of the update alert. An alert without buttons has only the
// platform's default OK button.
enum class UpdateChoice
{
    Download,
    Later,
    SkipThisVersion
};

[[nodiscard]] QString buttonText(UpdateChoice choice);

enum class UpdateOutcome
{
    Failed,
    UpToDate,
    Available
};

struct UpdateAlert
{
    UpdateOutcome outcome = UpdateOutcome::Failed;
    QString messageText;
    QString informativeText;
    std::vector<UpdateChoice> buttons; // in order; empty: default OK only
    QString version;                   // the feed's version (Available only)
    QUrl downloadUrl;                  // where "Download" goes (Available only)

    friend bool operator==(const UpdateAlert&, const UpdateAlert&) = default;
};

// The alert to show for a check's result, or nothing when the check stays silent.
// info is none when the fetch failed; skippedVersion counts only for automatic checks.
[[nodiscard]] std::optional<UpdateAlert> judge(const std::optional<UpdateInfo>& info,
                                               const QString& runningVersion, bool userInitiated,
                                               const std::optional<QString>& skippedVersion);

// The feed's address when it is a valid http or https address with a host;
// anything else (other schemes, relative or malformed addresses) gives the
// product page, so a feed can never make "Download" open a local file or a
// program handler.
[[nodiscard]] QUrl downloadTarget(const std::optional<QString>& url);

inline constexpr std::chrono::seconds checkInterval{86400};
inline constexpr std::chrono::seconds launchDelay{5};

// The stored "lastUpdateCheck": a date value, or none when absent or of any
// other type (which then counts as the distant past).
[[nodiscard]] std::optional<QDateTime> lastCheckFrom(const QVariant& stored);

// Whether the launch schedules an automatic check: the preference is on and
// strictly more than checkInterval has passed since the last check.
[[nodiscard]] bool isCheckDue(bool autoUpdateCheck, const std::optional<QDateTime>& lastCheck,
                              const QDateTime& now);

} // namespace updatecheck
