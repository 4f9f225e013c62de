#include "ownerlock.h"

#include "safefile.h"
#include "storepaths.h"

#include <QSysInfo>

namespace {

constexpr qint64 maxAnnouncementBytes = 4096;

QString announcementPath(const QString& lockPath)
{
    return lockPath + QStringLiteral(".socket");
}

} // namespace

OwnerLock::OwnerLock(const QString& storeFolder, const QString& host)
    : m_path(pathFor(storeFolder, host.isEmpty() ? QSysInfo::machineHostName() : host))
    , m_lock(m_path)
{
    // Held for as long as the program runs: never stale by age, only when
    // its process is gone.
    m_lock.setStaleLockTime(0);
}

QString OwnerLock::pathFor(const QString& storeFolder, const QString& host)
{
    const QString name =
        storepaths::fileNamePart(host.isEmpty() ? QStringLiteral("unknown") : host);
    return storeFolder + QStringLiteral("/.notes.json.owner-") + name + QStringLiteral(".lock");
}

OwnerLock::Outcome OwnerLock::take()
{
    if (m_lock.tryLock(0))
        return Outcome::Owned;
    return m_lock.error() == QLockFile::LockFailedError ? Outcome::HeldByOther
                                                        : Outcome::Unavailable;
}

std::optional<OwnerLock::Holder> OwnerLock::holder() const
{
    Holder holder;
    if (!m_lock.getLockInfo(&holder.pid, &holder.host, nullptr))
        return std::nullopt;
    return holder;
}

void OwnerLock::announce(const QString& socket) const
{
    // Without it a start from another session is refused instead of handing
    // over: nothing is lost, so a failure is not reported.
    (void)safefile::replace(announcementPath(m_path), socket.toUtf8());
}

QString OwnerLock::announcedSocket() const
{
    const safefile::ReadResult read =
        safefile::readRegularFile(announcementPath(m_path), maxAnnouncementBytes);
    return read.bytes ? QString::fromUtf8(*read.bytes).trimmed() : QString();
}
