// One update check from request to answer: fetch the feed, record the time of
// the check, judge the result, present the alert and act on the choice.
#pragma once

#include "updatejudge.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <optional>

class UpdateChecker;

// The preferences the check reads and writes ("skippedVersion", "lastUpdateCheck").
class UpdatePreferences
{
public:
    virtual ~UpdatePreferences() = default;
    [[nodiscard]] virtual std::optional<QString> skippedVersion() const = 0;
    virtual void setSkippedVersion(const QString& version) = 0;
    virtual void setLastUpdateCheck(const QDateTime& when) = 0;
};

// The user-facing side, implemented by the application with widgets.
class UpdateUi
{
public:
    virtual ~UpdateUi() = default;
    // Activates the application and runs the alert modally. Returns the button
    // chosen among alert.buttons; none for an alert without buttons, or when it
    // was dismissed without a choice (which then acts as "Later").
    virtual std::optional<updatecheck::UpdateChoice>
    present(const updatecheck::UpdateAlert& alert) = 0;
    // Hands the address to the desktop's default handler (the web browser).
    virtual void openUrl(const QUrl& url) = 0;
};

class UpdateFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateFlow)

public:
    // preferences and ui must outlive the flow.
    UpdateFlow(UpdatePreferences& preferences, UpdateUi& ui, QUrl feed, QString runningVersion,
               QObject* parent = nullptr);

    // Starts a fetch and returns at once; the answer comes later on this thread,
    // and never after the flow is destroyed. Checks may overlap; each answers.
    void checkForUpdates(bool userInitiated);

    [[nodiscard]] UpdateChecker& checker() { return *m_checker; }

Q_SIGNALS:
    // After each judged result, the alert (if any) handled; for tests and logs.
    void checkHandled(bool userInitiated);

private:
    void handleUpdate(const std::optional<UpdateInfo>& info, bool userInitiated);

    UpdatePreferences& m_preferences;
    UpdateUi& m_ui;
    QUrl m_feed;
    QString m_runningVersion;
    UpdateChecker* m_checker;
};
