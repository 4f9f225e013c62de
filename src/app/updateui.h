// The widget side of the update check (alerts as message boxes, addresses handed
// to the desktop) and its preferences kept in the application's settings file.
#pragma once

#include "preferences.h"
#include "updateflow.h"

class QMessageBox;

namespace alerts {

// Activates the application with the box in front of other windows and runs it
// application-modal; returns what QMessageBox::exec() returns.
int runActivated(QMessageBox& box);

} // namespace alerts

class MessageBoxUpdateUi final : public UpdateUi
{
public:
    std::optional<updatecheck::UpdateChoice>
    present(const updatecheck::UpdateAlert& alert) override;
    void openUrl(const QUrl& url) override;
};

class SettingsUpdatePreferences final : public UpdatePreferences
{
public:
    // preferences must outlive this object.
    explicit SettingsUpdatePreferences(Preferences& preferences);

    [[nodiscard]] std::optional<QString> skippedVersion() const override;
    void setSkippedVersion(const QString& version) override;
    void setLastUpdateCheck(const QDateTime& when) override;

private:
    Preferences& m_preferences;
};
