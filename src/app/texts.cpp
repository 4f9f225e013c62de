/*
 * Builds the translated strings the interface shows. storageLine() and loginFailedText() take
 * their platform-dependent wording from word(), while the other functions translate one fixed
 * English text for both platforms. Nothing is cached, so each call uses the translators installed
 * at that moment.
 */
#include "texts.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace texts {

QString word(Word which, Platform platform)
{
    // Every Word has a row in the table, so the search ends on one; a new Word needs its row too,
    // because the result is dereferenced below.
    const auto row = std::find_if(platformWords.begin(), platformWords.end(),
                                  [which](const WordRow& r) { return r.word == which; });
    Q_ASSERT(row != platformWords.end());
    return QCoreApplication::translate("Texts",
                                       platform == Platform::MacOS ? row->onMacOS : row->onLinux);
}

QString storageLine(bool usingCloud, const QString& cloudName, Platform platform)
{
    if (usingCloud)
        return QCoreApplication::translate("Texts", "Saved in: %1 › Quillmote").arg(cloudName);
    return word(Word::SavedLocally, platform);
}

QString backupLine(const QString& folder)
{
    // The slash in the prefix test keeps a sibling folder from matching: with home /home/u,
    // /home/u/b becomes ~/b, but /home/u2/b stays whole.
    const QString home = QDir::homePath();
    QString shown = QDir::cleanPath(folder);
    if (shown == home || shown.startsWith(home + u'/'))
        shown = u'~' + shown.mid(home.size());
    return QCoreApplication::translate("texts", "Backups in: %1").arg(shown);
}

QString loginFailedText(const QString& error, Platform platform)
{
    return word(Word::LoginFixHint, platform) + u"\n\n" + error;
}

QString importMessage()
{
    return QCoreApplication::translate("Texts", "Each file becomes a new note.");
}

QString exportFileName()
{
    return QCoreApplication::translate("Texts", "Quillmote Notes.txt");
}

QString loginFailedTitle()
{
    return QCoreApplication::translate("Texts", "Couldn't change Open at Login");
}

} // namespace texts
