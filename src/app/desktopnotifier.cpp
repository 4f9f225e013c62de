/*
 * Sends reminders over the session bus and turns the service's answers back into Qt signals about
 * notes. notify() asks without waiting; when the reply brings the service's id, m_sent ties that
 * id to the note, and onActionInvoked() looks the note up there until onClosed() drops the entry.
 * Wake-ups come separately, over the system bus. Built without the Qt D-Bus headers, the
 * constructor connects nothing and notify() does nothing.
 */
#include "desktopnotifier.h"

#include <QCoreApplication>

#if __has_include(<QDBusConnection>)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#define QUILLMOTE_HAS_DBUS 1
#endif

namespace {

#ifdef QUILLMOTE_HAS_DBUS
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
#endif

const QString showKey = QStringLiteral("show");
const QString snoozeKey = QStringLiteral("snooze");
const QString doneKey = QStringLiteral("done");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent)
{
#ifdef QUILLMOTE_HAS_DBUS
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Qt matches these slots by their signature text, so the types in SLOT() must agree with
        // the signal's D-Bus arguments; a mismatch shows up only at run time, as a failed
        // connection.
        session.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString)));
        session.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onClosed(uint, uint)));
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        system.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    }
#endif
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const QUuid& note, const QString& summary, const QString& body)
{
#ifdef QUILLMOTE_HAS_DBUS
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Keys and labels alternate: the key comes back in ActionInvoked, the label is what the user
    // reads. Only labels are translated, so the comparisons in onActionInvoked() hold in whatever
    // language.
    const QStringList actions{showKey, tr("Show"), snoozeKey, tr("Snooze 10 Minutes"),
                              doneKey, tr("Done")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillmote"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // The 0 asks for a new notification instead of replacing an earlier one; the -1 leaves the
    // time on screen to the service.
    call << QCoreApplication::applicationName() << uint(0) << QStringLiteral("quillmote") << summary
         << body << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, note](QDBusPendingCallWatcher* finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                if (reply.isError())
                    return;
                // Reached only after a successful reply, so a refused call leaves neither an entry
                // nor a count.
                m_sent[reply.value()] = note;
                ++m_shown;
            });
#else
    Q_UNUSED(note);
    Q_UNUSED(summary);
    Q_UNUSED(body);
#endif
}

void DesktopNotifier::onActionInvoked(uint id, const QString& key)
{
    const auto it = m_sent.find(id);
    if (it == m_sent.end())
        return; // another program's, or one already answered
    // A copy, so that the note's id outlives the entry should it be erased while receivers run.
    const QUuid note = it->second;
    if (key == showKey || key == QStringLiteral("default"))
        Q_EMIT actionInvoked(note, Action::Show);
    else if (key == snoozeKey)
        Q_EMIT actionInvoked(note, Action::Snooze);
    else if (key == doneKey)
        Q_EMIT actionInvoked(note, Action::Done);
}

void DesktopNotifier::onClosed(uint id, uint)
{
    m_sent.erase(id);
}

void DesktopNotifier::onPrepareForSleep(bool sleeping)
{
    // The signal comes twice: true before the sleep, false after it.
    if (!sleeping)
        Q_EMIT wokeUp();
}
