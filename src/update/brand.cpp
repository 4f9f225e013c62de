#include "brand.h"

namespace Brand {

namespace {

QUrl onWebsite(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hostName());
    url.setPath(path);
    return url;
}

} // namespace

QString company()
{
    return QStringLiteral("Varnholt");
}

QString hostName()
{
    return QStringLiteral(QUILLMOTE_WEBSITE_HOST);
}

QUrl website()
{
    return onWebsite(QString());
}

QUrl versionFeed()
{
    return onWebsite(QStringLiteral("/quillmote/version.json"));
}

QUrl productPage()
{
    return onWebsite(QStringLiteral("/quillmote"));
}

QString appVersion()
{
    const QString version = QStringLiteral(QUILLMOTE_VERSION);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QString privacy(const QString& cloudName)
{
#ifdef Q_OS_MACOS
    const QString device = QStringLiteral("on your Mac");
#else
    const QString device = QStringLiteral("on your computer");
#endif
    return QStringLiteral(
               "Quillmote doesn't collect any data. Your notes are stored only in your own ") %
           cloudName % QStringLiteral(" (or ") % device %
           QStringLiteral("). The app only contacts ") % hostName() %
           QStringLiteral(" to check for new versions, and sends no personal information.");
}

} // namespace Brand
