#include "conflictcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace conflictcopies {

bool isConflictCopy(const QString& fileName)
{
    // One alternative per client and form; see the header for examples.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^notes(?:)"
                       // Syncthing, with the device's short id (older ones without)
                       R"(\.sync-conflict-\d{8}-\d{6}(?:-[0-9A-Z]{7})?)"
                       // Nextcloud, ownCloud: the account's name where the server takes
                       // uploaded conflicts
                       R"(| \(conflicted copy (?:[^()/]+ )?\d{4}-\d{2}-\d{2} \d{6}\))"
                       // their older form, with or without the account
                       R"(|_conflict-(?:[^()/]+-)?\d{8}-\d{6})"
                       // Dropbox
                       R"(| \([^()/]+['\x{2019}]s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\))"
                       // Seafile, and its older form without the marker
                       R"(| \((?:SFConflict )?[^()/]+ \d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}\))"
                       // Resilio Sync
                       R"(|\.Conflict(?: ?\d+)?)"
                       // onedrive (abraunegg): host name and a number
                       R"(|-[^/]+-safeBackup-\d{4})"
                       // rclone bisync
                       R"(|\.conflict\d+)"
                       R"()\.json$)"
                       // The suffix after the whole name: pCloud, older rclone bisync
                       R"(|^notes\.json(?:\.conflicted|\.\.path[12])$)"));
    return pattern.match(fileName).hasMatch();
}

QStringList find(const QString& folder)
{
    // Without a name filter and with the store itself passed over: the usual
    // folder, notes.json alone, compiles no pattern (each costs its own
    // machine code in memory for the rest of the day).
    QStringList copies;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& info : infos) {
        const QString name = info.fileName();
        if (name.startsWith(u"notes") && name != u"notes.json" && isConflictCopy(name))
            copies << info.absoluteFilePath();
    }
    return copies;
}

bool moveToMerged(const QString& path)
{
    const QFileInfo info(path);
    QDir merged(info.absolutePath());
    const QString sub = QLatin1StringView(mergedFolderName);
    if (!merged.mkpath(sub) || !merged.cd(sub))
        return false;
    QString target = merged.filePath(info.fileName());
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = merged.filePath(info.completeBaseName() + QStringLiteral(" (%1).json").arg(n));
    return QFile::rename(path, target);
}

} // namespace conflictcopies
