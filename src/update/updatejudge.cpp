/*
 * Decides what a finished check tells the user and whether a new check is due, working only from
 * its arguments. Judging tries failure, not newer, skipped and available in that order, and the
 * first case that fits returns. Automatic checks stay silent in all but the last. The download
 * address is settled while the alert is built.
 */
#include "updatejudge.h"

#include <QCoreApplication>

#include "brand.h"
#include "versionorder.h"

namespace updatecheck {

QString buttonText(UpdateChoice choice)
{
    switch (choice) {
    case UpdateChoice::Download:
        return QCoreApplication::translate("Update", "Download");
    case UpdateChoice::Later:
        return QCoreApplication::translate("Update", "Later");
    case UpdateChoice::SkipThisVersion:
        return QCoreApplication::translate("Update", "Skip This Version");
    }
    // The switch has no default case, so a compiler can warn when a new enumerator lacks a text.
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
        alert.messageText = QCoreApplication::translate("Update", "Couldn't check for updates");
        alert.informativeText = QCoreApplication::translate(
            "Update", "Please check your internet connection and try again.");
        return alert;
    }
    // A feed older than the running version lands here too: a feed of 1.9 against a running 1.10
    // reports "up to date".
    if (!versionorder::isNewer(info->version, runningVersion)) {
        if (!userInitiated)
            return std::nullopt;
        alert.outcome = UpdateOutcome::UpToDate;
        alert.messageText = QCoreApplication::translate("Update", "You're up to date");
        alert.informativeText =
            QCoreApplication::translate("Update", "Quillmote %1 is the latest version.")
                .arg(runningVersion);
        return alert;
    }
    // This is plain text equality, unlike the numeric order above: a skipped "1.1" does not
    // silence a feed that says "1.01".
    if (!userInitiated && skippedVersion && *skippedVersion == info->version)
        return std::nullopt;

    alert.outcome = UpdateOutcome::Available;
    alert.messageText =
        QCoreApplication::translate("Update", "Quillmote %1 is available").arg(info->version);
    alert.informativeText =
        QCoreApplication::translate("Update", "You have version %1.").arg(runningVersion);
    if (info->notes && !info->notes->isEmpty()) {
        // The notes are appended after arg() has run, so a "%1" inside them stays as written.
        alert.informativeText +=
            u"\n\n" + QCoreApplication::translate("Update", "What's new:") + u'\n' + *info->notes;
    }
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
    // The stored type decides, not whether it converts: a string holding an ISO date would
    // convert, yet gives none.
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
    // Exactly 86,400,000 ms is not yet due, one more is. A last check later than now gives a
    // negative span, which is not due.
    return elapsedMs > std::chrono::milliseconds(checkInterval).count();
}

} // namespace updatecheck
