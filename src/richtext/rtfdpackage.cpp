/*
 * Reads and writes RTFD folders. Reading resolves links first and refuses what leads out of the
 * package. Writing checks the names, fills a temporary sibling folder, flushes each file, moves
 * any old package aside and renames the new one into place; that order is what keeps the old
 * package recoverable until the new one stands. Failures before the final rename leave the
 * temporary folder to its QTemporaryDir, which deletes it.
 */
#include "rtfdpackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace rtfdpackage {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("rtfdpackage", text);
}

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Unlike setError(), this writes through `reason` unchecked, so it must not be null.
bool writeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QFile file(path);
    // NewOnly refuses an existing file. Where the file system ignores case, “a.png” and “A.png”
    // pass the set of names in write() but fail here instead of overwriting one another.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *reason = file.errorString();
        return false;
    }
    // flush() hands Qt's buffer to the system; fsync() below covers only what has been handed
    // over.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // The package must be complete on disk before it takes the old one's place.
    if (::fsync(file.handle()) != 0) {
        *reason = tr("The data could not be flushed to the disk.");
        return false;
    }
#endif
    file.close();
    // close() returns nothing, so a failure in it shows only in error().
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

bool exists(const QFileInfo& info)
{
    // exists() follows links, so a link whose target is gone is noticed only through isSymLink().
    return info.exists() || info.isSymLink();
}

bool removePath(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a link; recursing would empty the folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

bool isPackage(const QString& path)
{
    // cleanPath() drops a trailing slash, without which “note.rtfd/” would have an empty file
    // name.
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() && info.fileName().endsWith(u".rtfd", Qt::CaseInsensitive);
}

std::optional<QByteArray> readText(const QString& packagePath)
{
    return readAttachment(packagePath, QString::fromLatin1(textFileName));
}

std::optional<QByteArray> readAttachment(const QString& packagePath, const QString& fileName)
{
    if (!attachments::isSafeFileName(fileName))
        return std::nullopt;
    const QString package = QFileInfo(packagePath).canonicalFilePath();
    const QFileInfo info(QDir(packagePath).filePath(fileName));
    const QString real = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. The added slash keeps a sibling
    // such as “a.rtfd2/x” from matching “a.rtfd”; a link that stays inside the package passes.
    if (package.isEmpty() || real.isEmpty() || !info.isFile() || !real.startsWith(package + u'/'))
        return std::nullopt;
    QFile file(real);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool write(const QString& path, const QByteArray& rtf, const std::vector<Attachment>& attachments,
           QString* error)
{
    const QFileInfo target(path);
    const QString displayName = target.fileName();
    const QString textName = QString::fromLatin1(textFileName);

    // Names are settled before anything touches the disk, so a refusal leaves no trace.
    QSet<QString> names{textName};
    for (const Attachment& a : attachments) {
        if (!attachments::isSafeFileName(a.fileName) || names.contains(a.fileName)) {
            setError(error, tr("The document “%1” could not be saved because an attachment has "
                               "an unusable name: “%2”.")
                                .arg(displayName, a.fileName));
            return false;
        }
        names.insert(a.fileName);
    }

    QDir parent = target.absoluteDir();
    if (displayName.isEmpty() || !parent.exists()) {
        setError(error, tr("The document “%1” could not be saved because its folder does not "
                           "exist.")
                            .arg(displayName));
        return false;
    }

    // Short helper names, so that a long package name still leaves room for them.
    const QString stem = u'.' + displayName.left(64);
    // Made in the target's own folder, so that putting it in place is a rename within one
    // directory, not a copy.
    QTemporaryDir staging(parent.filePath(stem + QStringLiteral("-XXXXXX")));
    if (!staging.isValid()) {
        setError(
            error,
            tr("The document “%1” could not be saved: %2").arg(displayName, staging.errorString()));
        return false;
    }
    // QTemporaryDir makes the folder private; the package gets a folder's usual rights.
    QFile::setPermissions(staging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
    QString reason;
    bool written = writeFile(staging.filePath(textName), rtf, &reason);
    // Stops at the first failure, so `reason` keeps the message of the file that caused it.
    for (auto it = attachments.begin(); written && it != attachments.end(); ++it)
        written = writeFile(staging.filePath(it->fileName), it->bytes, &reason);
    if (!written) {
        setError(error, tr("The document “%1” could not be saved: %2").arg(displayName, reason));
        return false;
    }

    const QString targetPath = target.absoluteFilePath();
    QString aside;
    // Qt's rename does not replace an existing entry, so the old one has to leave the path first;
    // the UUID keeps its interim name from clashing with another.
    if (exists(target)) {
        aside = parent.filePath(stem + QStringLiteral("-old-") +
                                QUuid::createUuid().toString(QUuid::Id128));
        if (!parent.rename(targetPath, aside)) {
            setError(error, tr("The document “%1” could not be replaced.").arg(displayName));
            return false;
        }
    }
    if (!parent.rename(staging.path(), targetPath)) {
        // An empty `aside` means nothing stood at the path, so there is nothing to put back.
        if (!aside.isEmpty())
            parent.rename(aside, targetPath);
        setError(error, tr("The document “%1” could not be saved in its place.").arg(displayName));
        return false;
    }
    // The folder now lives under the target's name; the destructor must not go on to delete by the
    // old one.
    staging.setAutoRemove(false);
    if (!aside.isEmpty())
        removePath(aside); // the new package stands; a leftover copy loses nothing
    return true;
}

} // namespace rtfdpackage
