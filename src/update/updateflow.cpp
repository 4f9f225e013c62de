/*
 * Runs a check in two stages: the fetch callback only queues the result, and the queued handler
 * judges it, shows the alert and carries out the answer. The userInitiated flag travels with each
 * request through both lambdas, so overlapping checks keep their own kind. The closing signal is
 * sent whether or not an alert appeared.
 */
#include "updateflow.h"

#include "updatechecker.h"

#include <QMetaObject>

#include <algorithm>

using updatecheck::UpdateChoice;

UpdateFlow::UpdateFlow(UpdatePreferences& preferences, UpdateUi& ui, QUrl feed,
                       QString runningVersion, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_ui(ui)
    , m_feed(std::move(feed))
    , m_runningVersion(std::move(runningVersion))
    , m_checker(new UpdateChecker(this))
{}

void UpdateFlow::checkForUpdates(bool userInitiated)
{
    m_checker->fetch(m_feed, [this, userInitiated](std::optional<UpdateInfo> info) {
        // Leave the reply's signal before running a modal alert; the queued call
        // is dropped if the flow is destroyed meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, info = std::move(info), userInitiated] { handleUpdate(info, userInitiated); },
            Qt::QueuedConnection);
    });
}

void UpdateFlow::handleUpdate(const std::optional<UpdateInfo>& info, bool userInitiated)
{
    // Recorded before judging, so a failed fetch moves the time of the last check as well.
    m_preferences.setLastUpdateCheck(QDateTime::currentDateTimeUtc());
    const std::optional<updatecheck::UpdateAlert> alert =
        updatecheck::judge(info, m_runningVersion, userInitiated,
                           userInitiated ? std::nullopt : m_preferences.skippedVersion());
    if (alert) {
        // A choice that the alert did not offer counts as "Later".
        UpdateChoice choice = m_ui.present(*alert).value_or(UpdateChoice::Later);
        // This catches SkipThisVersion after a manual check, whose alert offers only Download and
        // Later. With an empty button list every answer becomes Later.
        if (std::ranges::find(alert->buttons, choice) == alert->buttons.end())
            choice = UpdateChoice::Later;
        switch (choice) {
        case UpdateChoice::Download:
            m_ui.openUrl(alert->downloadUrl);
            break;
        case UpdateChoice::SkipThisVersion:
            m_preferences.setSkippedVersion(alert->version);
            break;
        case UpdateChoice::Later:
            break;
        }
    }
    Q_EMIT checkHandled(userInitiated);
}
