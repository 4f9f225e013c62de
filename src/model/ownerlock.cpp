#include "ownerlock.h"

#include "safefile.h"
#include "storepaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace {

constexpr qint64 maxAnnouncementBytes = 4096;

QString announcementPath(const QString& lockPath)
{
    return lockPath + QStringLiteral(".socket");
}

} // namespace

OwnerLock::OwnerLock(const QString& storeFolder, const QString& host)
    : m_path(pathFor(storeFolder, host.isEmpty() ? QSysInfo::machineHostName() : host))
    , m_lock(std::make_unique<QLockFile>(m_path))
{
    // Held for as long as the program runs: never stale by age, only when
    // its process is gone.
    m_lock->setStaleLockTime(0);
}

OwnerLock::~OwnerLock()
{
    // Each lock of ours removes the file at its path as it goes. Once another
    // process owns the path, its file is linked aside meanwhile and put back
    // (never over a file that appeared since).
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray aside = path + ".kept";
    const bool kept = m_lost && ::link(path.constData(), aside.constData()) == 0;
    m_superseded.clear();
    m_lock.reset();
    if (kept) {
        (void)::link(aside.constData(), path.constData());
        (void)::unlink(aside.constData());
    }
}

QString OwnerLock::pathFor(const QString& storeFolder, const QString& host)
{
    const QString name =
        storepaths::fileNamePart(host.isEmpty() ? QStringLiteral("unknown") : host);
    return storeFolder + QStringLiteral("/.notes.json.owner-") + name + QStringLiteral(".lock");
}

OwnerLock::Outcome OwnerLock::take()
{
    return outcomeOf(m_lock->tryLock(0));
}

OwnerLock::Outcome OwnerLock::outcomeOf(bool locked) const
{
    if (locked)
        return Outcome::Owned;
    return m_lock->error() == QLockFile::LockFailedError ? Outcome::HeldByOther
                                                         : Outcome::Unavailable;
}

OwnerLock::Outcome OwnerLock::retake()
{
    if (m_lost)
        return Outcome::HeldByOther;
    if (!m_lock->isLocked())
        return take();
    const std::optional<Holder> now = holder();
    if (now && now->pid == QCoreApplication::applicationPid())
        return Outcome::Owned;
    auto fresh = std::make_unique<QLockFile>(m_path);
    fresh->setStaleLockTime(0);
    const bool locked = fresh->tryLock(0);
    const QLockFile::LockError error = fresh->error();
    if (!locked && error != QLockFile::LockFailedError)
        return Outcome::Unavailable; // no folder yet: taken once it is back
    m_superseded.push_back(std::move(m_lock));
    m_lock = std::move(fresh);
    if (locked)
        return Outcome::Owned;
    m_lost = true;
    return Outcome::HeldByOther;
}

std::optional<OwnerLock::Holder> OwnerLock::holder() const
{
    Holder holder;
    if (!m_lock->getLockInfo(&holder.pid, &holder.host, nullptr))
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
