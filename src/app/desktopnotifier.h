// Desktop notifications through the freedesktop Notifications service, and the
// computer's wake-ups from logind, both over D-Bus. Without the services (or
// without Qt D-Bus) nothing is sent and nothing arrives: the notes alone remind.
#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <map>

class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    enum class Action
    {
        Show,
        Snooze,
        Done,
    };

    explicit DesktopNotifier(QObject* parent = nullptr);
    ~DesktopNotifier() override;

    // Sends a notification about the note with the actions Show, Snooze 10
    // Minutes and Done; returns at once, whether or not a service answers.
    void notify(const QUuid& note, const QString& summary, const QString& body);
    // Notifications sent that a service has taken.
    [[nodiscard]] int shownCount() const { return m_shown; }

Q_SIGNALS:
    void actionInvoked(const QUuid& note, DesktopNotifier::Action action);
    // The computer woke from sleep.
    void wokeUp();

private Q_SLOTS:
    // Called by Qt D-Bus by name: its signals connect only that way.
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);
    void onPrepareForSleep(bool sleeping);

private:
    std::map<uint, QUuid> m_sent;
    int m_shown = 0;
};
