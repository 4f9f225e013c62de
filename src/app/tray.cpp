/*
 * Keeps a tray icon in step with a wanted flag. setWanted() stores the flag and calls update(),
 * which shows the icon, hides it or, while the system has no tray, starts a single-shot timer that
 * leads back to update(). The icon is created the first time a tray is found and reused
 * afterwards; its menu exists from construction on.
 */
#include "tray.h"

#include "appmenus.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

Tray::Tray(FillMenu fillMenu, QObject* parent)
    : QObject(parent)
    , m_fillMenu(std::move(fillMenu))
    , m_menu(std::make_unique<QMenu>())
    , m_retry(new QTimer(this))
{
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        if (m_fillMenu)
            m_fillMenu(m_menu.get());
    });
    // Some trays only show a menu that already has items.
    if (m_fillMenu)
        m_fillMenu(m_menu.get());
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &Tray::update);
}

Tray::~Tray()
{
    // The icon is a child of this object, so QObject would delete it only after m_menu is gone;
    // deleting it here lets it go while its menu still exists.
    delete m_icon;
}

void Tray::setWanted(bool wanted)
{
    m_wanted = wanted;
    // Each call starts again from the short interval, however long the wait had grown.
    m_retryMs = retryIntervalMs;
    update();
}

bool Tray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

bool Tray::showMessage(const QString& title, const QString& text)
{
    if (!isShown() || !QSystemTrayIcon::supportsMessages())
        return false;
    m_icon->showMessage(title, text, QSystemTrayIcon::Warning);
    return true;
}

void Tray::update()
{
    if (!m_wanted) {
        m_retry->stop();
        if (m_icon)
            m_icon->hide();
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // No tray yet; look again later instead of showing into nowhere.
        m_retry->start(m_retryMs);
        // Doubles the next wait up to the cap: 3, 6, 12 and so on to 192 seconds, then 300 instead
        // of 384.
        m_retryMs = std::min(m_retryMs * 2, longestRetryIntervalMs);
        return;
    }
    m_retry->stop();
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(appmenus::programIcon(), this);
        m_icon->setToolTip(QStringLiteral("Quillmote"));
        m_icon->setContextMenu(m_menu.get());
        connect(m_icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // A left click opens the same menu, as the status item does.
                    if (reason == QSystemTrayIcon::Trigger && !m_menu->isVisible())
                        m_menu->popup(QCursor::pos());
                });
    }
    m_icon->show();
}
