/*
 * Works out folder paths and names from the environment and the platform's conventions, without
 * creating a folder or checking that one exists.
 */
#include "storepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace storepaths {

QString cloudRoot()
{
    const QString configured = qEnvironmentVariable("QUILLMOTE_CLOUD_DIR");
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs");
#else
    return QDir::homePath() + QStringLiteral("/Nextcloud");
#endif
}

QString cloudDisplayName()
{
#ifdef Q_OS_MACOS
    if (qEnvironmentVariable("QUILLMOTE_CLOUD_DIR").isEmpty())
        return QStringLiteral("iCloud Drive");
#endif
    // cleanPath() has dropped a trailing slash, which would leave this name empty: "/mnt/cloud/"
    // gives "cloud".
    return QFileInfo(cloudRoot()).fileName();
}

QString localRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString fileNamePart(QString text)
{
    // Different texts can end up equal: "a b" and "a/b" both become "a_b".
    for (QChar& c : text) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    return text;
}

} // namespace storepaths
