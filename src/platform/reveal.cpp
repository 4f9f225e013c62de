/*
 * Shows a file by trying the way that can select it, then falling back to opening its folder. On
 * macOS the first try starts the open command; elsewhere it is a blocking D-Bus call, so the
 * caller can stall until the answer or the timeout.
 */
#include "reveal.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#ifdef Q_OS_MACOS
#include <QProcess>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace reveal {

namespace {

#ifndef Q_OS_MACOS
bool askFileManager(const QString& filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)} << QString();
    // A desktop without a file manager service would otherwise keep us waiting
    // for the bus's default 25 seconds.
    constexpr int timeoutMs = 2000;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    // A timeout or a bus error comes back as an error message, so both lead to the folder
    // fallback.
    return reply.type() == QDBusMessage::ReplyMessage;
}
#endif

} // namespace

bool showInFileManager(const QString& filePath)
{
    const QFileInfo info(filePath);
#ifdef Q_OS_MACOS
    if (info.exists() && QProcess::startDetached(QStringLiteral("/usr/bin/open"),
                                                 {QStringLiteral("-R"), info.absoluteFilePath()}))
        return true;
#else
    if (info.exists() && askFileManager(info.absoluteFilePath()))
        return true;
#endif
    // A file that does not exist skips straight to here, and only its folder is asked for.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

} // namespace reveal
