/*
 * Builds the app's web addresses from one compile-time host name and words the privacy statement
 * around it. The feed and product page addresses differ only in the path they hand to a shared
 * helper, so a change of host reaches both. The address functions do not test for a placeholder
 * host themselves; that is a separate question, which the privacy text asks before it names the
 * host.
 */
#include "brand.h"

#include <QCoreApplication>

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

bool isPlaceholderHost(const QString& host)
{
    // Case and surrounding blanks go first, so " Example.ORG " still matches example.org below.
    const QString name = host.trimmed().toLower();
    if (name.isEmpty())
        return true;
    for (const QStringView reserved : {u"example", u"invalid", u"test", u"localhost"}) {
        // The added dot makes the suffix match whole labels: "my.test" is reserved, "mytest" is
        // not.
        if (name == reserved || name.endsWith(u'.' + reserved.toString()))
            return true;
    }
    for (const QStringView domain : {u"example.com", u"example.net", u"example.org"}) {
        if (name == domain || name.endsWith(u'.' + domain.toString()))
            return true;
    }
    return false;
}

bool hasWebsite()
{
    return !isPlaceholderHost(hostName());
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
    const QString device = QCoreApplication::translate("Texts", "on your Mac");
#else
    const QString device = QCoreApplication::translate("Texts", "on your computer");
#endif
    // Both texts pass their values to a single arg() call, which replaces all markers in one pass:
    // a cloud folder whose name contains "%2" appears as it is.
    if (!hasWebsite()) {
        return QCoreApplication::translate(
                   "About", "Quillmote doesn't collect any data. Your notes are stored only in "
                            "your own %1 (or %2). The app goes online only to check for new "
                            "versions, and sends no personal information.")
            .arg(cloudName, device);
    }
    return QCoreApplication::translate(
               "About", "Quillmote doesn't collect any data. Your notes are stored only in your "
                        "own %1 (or %2). The app only contacts %3 to check for new versions, and "
                        "sends no personal information.")
        .arg(cloudName, device, hostName());
}

} // namespace Brand
