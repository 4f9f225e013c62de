#include "ownerlock.h"

#include <QSysInfo>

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
    QString name = host.isEmpty() ? QStringLiteral("unknown") : host;
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'.')
            c = u'_';
    }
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
