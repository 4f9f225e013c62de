#include "updatejudge.h"

#include "brand.h"
#include "versionorder.h"

namespace updatecheck {

QString buttonText(UpdateChoice choice)
{
    switch (choice) {
    case UpdateChoice::Download:
        return QStringLiteral("Download");
    case UpdateChoice::Later:
        return QStringLiteral("Later");
    case UpdateChoice::SkipThisVersion:
        return QStringLiteral("Skip This Version");
    }
    return {};
}

std::optional<UpdateAlert> judge(const std::optional<UpdateInfo>& info,
                                 const QString& runningVersion, bool userInitiated,
                                 const std::optional<QString>& skippedVersion)
{
    UpdateAlert alert;
    if (!info) {
        if (!userInitiated)
            return std::nullopt;
        alert.outcome = UpdateOutcome::Failed;
        alert.messageText = QStringLiteral("Couldn't check for updates");
        alert.informativeText =
            QStringLiteral("Please check your internet connection and try again.");
        return alert;
    }
    if (!versionorder::isNewer(info->version, runningVersion)) {
        if (!userInitiated)
            return std::nullopt;
        alert.outcome = UpdateOutcome::UpToDate;
        alert.messageText = QStringLiteral("You're up to date");
        alert.informativeText = QStringLiteral("Quillmote ") % runningVersion %
                                QStringLiteral(" is the latest version.");
        return alert;
    }
    if (!userInitiated && skippedVersion && *skippedVersion == info->version)
        return std::nullopt;

    alert.outcome = UpdateOutcome::Available;
    alert.messageText =
        QStringLiteral("Quillmote ") % info->version % QStringLiteral(" is available");
    alert.informativeText = QStringLiteral("You have version ") % runningVersion % u'.';
    if (info->notes && !info->notes->isEmpty())
        alert.informativeText += QStringLiteral("\n\nWhat's new:\n") % *info->notes;
    alert.buttons = {UpdateChoice::Download, UpdateChoice::Later};
    if (!userInitiated)
        alert.buttons.push_back(UpdateChoice::SkipThisVersion);
    alert.version = info->version;
    alert.downloadUrl = downloadTarget(info->url);
    return alert;
}

QUrl downloadTarget(const std::optional<QString>& url)
{
    if (url) {
        const QUrl candidate(*url, QUrl::StrictMode);
        const QString scheme = candidate.scheme();
        if (candidate.isValid() && !candidate.host().isEmpty() &&
            (scheme == u"https" || scheme == u"http"))
            return candidate;
    }
    return Brand::productPage();
}

std::optional<QDateTime> lastCheckFrom(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = stored.toDateTime();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isCheckDue(bool autoUpdateCheck, const std::optional<QDateTime>& lastCheck,
                const QDateTime& now)
{
    if (!autoUpdateCheck)
        return false;
    if (!lastCheck || !lastCheck->isValid())
        return true; // the distant past
    const qint64 elapsedMs = lastCheck->msecsTo(now);
    return elapsedMs > std::chrono::milliseconds(checkInterval).count();
}

} // namespace updatecheck
