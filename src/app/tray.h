// The tray icon with the command menu. Many desktops show no tray, or start it
// after us: the icon is then shown as soon as a tray appears.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QTimer;

class Tray final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tray)
public:
    using FillMenu = std::function<void(QMenu* menu)>;

    // fillMenu fills the context menu each time it is about to open.
    explicit Tray(FillMenu fillMenu, QObject* parent = nullptr);
    ~Tray() override;

    // The showInMenuBar preference: whether the icon should be shown.
    void setWanted(bool wanted);
    [[nodiscard]] bool isWanted() const { return m_wanted; }
    // Whether the icon is on a tray now.
    [[nodiscard]] bool isShown() const;
    // A balloon message from the icon; false when no tray can show one.
    bool showMessage(const QString& title, const QString& text);

    // How soon to look for a tray while none is there: soon after the start,
    // when a panel may still be coming, then less and less often, so that a
    // desktop without a tray does not wake the program all day.
    static constexpr int retryIntervalMs = 3000;
    static constexpr int longestRetryIntervalMs = 5 * 60 * 1000;

private:
    void update();

    FillMenu m_fillMenu;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QSystemTrayIcon> m_icon;
    QTimer* m_retry = nullptr;
    int m_retryMs = retryIntervalMs;
    bool m_wanted = false;
};
