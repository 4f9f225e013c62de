#include "conflictcopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace conflictcopies {

bool isConflictCopy(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^notes(?:)"
                       R"(\.sync-conflict-\d{8}-\d{6}-[0-9A-Za-z]{7})"
                       R"(| \(conflicted copy \d{4}-\d{2}-\d{2} \d{6}\))"
                       R"(|_conflict-\d{8}-\d{6})"
                       R"(| \([^()/]+['\x{2019}]s conflicted copy \d{4}-\d{2}-\d{2}(?: \(\d+\))?\))"
                       R"()\.json$)"));
    return pattern.match(fileName).hasMatch();
}

QStringList find(const QString& folder)
{
    QStringList copies;
    const QFileInfoList infos =
        QDir(folder).entryInfoList({QStringLiteral("notes*.json")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (isConflictCopy(info.fileName()))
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
