/*
 * Shows update alerts as message boxes and passes update settings through to the preferences.
 * present() builds a box from the alert, runs it through alerts::runActivated() and maps the
 * clicked button back to the choice it stood for. SettingsUpdatePreferences keeps no copy of a
 * value: each call goes straight to the Preferences object it refers to.
 */
#include "updateui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace alerts {

int runActivated(QMessageBox& box)
{
    // Modality is fixed when the box is shown; exec() keeps it.
    box.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, which lets the visible window be raised and activated before exec()
    // blocks until the box is closed.
    box.show();
    box.raise();
    box.activateWindow();
    return box.exec();
}

} // namespace alerts

std::optional<updatecheck::UpdateChoice>
MessageBoxUpdateUi::present(const updatecheck::UpdateAlert& alert)
{
    QMessageBox box;
    box.setWindowTitle(QCoreApplication::translate("Update", "Quillmote"));
    box.setIcon(alert.outcome == updatecheck::UpdateOutcome::Failed ? QMessageBox::Warning
                                                                    : QMessageBox::Information);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);

    // One role for every button keeps them in the alert's order on every layout.
    std::vector<std::pair<QAbstractButton*, updatecheck::UpdateChoice>> buttons;
    for (const updatecheck::UpdateChoice choice : alert.buttons) {
        QPushButton* button =
            box.addButton(updatecheck::buttonText(choice), QMessageBox::ActionRole);
        // The box owns the buttons; these pointers stay valid because it lives until present()
        // returns.
        buttons.emplace_back(button, choice);
        if (choice == updatecheck::UpdateChoice::Download)
            box.setDefaultButton(button);
        // With an escape button set, pressing Escape or closing the window counts as clicking it,
        // so dismissing an alert that offers Later returns Later.
        if (choice == updatecheck::UpdateChoice::Later)
            box.setEscapeButton(button);
    }

    alerts::runActivated(box);
    // The buttons are custom ones, for which the result of exec() is an opaque value, so the
    // choice is found by comparing pointers.
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, choice] : buttons) {
        if (button == clicked)
            return choice;
    }
    // Reached when no listed button was clicked; clickedButton() may then be null, which matches
    // no entry.
    return std::nullopt;
}

void MessageBoxUpdateUi::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

SettingsUpdatePreferences::SettingsUpdatePreferences(Preferences& preferences)
    : m_preferences(preferences)
{}

std::optional<QString> SettingsUpdatePreferences::skippedVersion() const
{
    return m_preferences.stringValue(prefs::skippedVersion);
}

void SettingsUpdatePreferences::setSkippedVersion(const QString& version)
{
    m_preferences.setString(prefs::skippedVersion, version);
}

void SettingsUpdatePreferences::setLastUpdateCheck(const QDateTime& when)
{
    m_preferences.setDate(prefs::lastUpdateCheck, when);
}
