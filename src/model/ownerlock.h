// One Quillmote per host writes a notes file: a lock beside it, held for the
// life of the process. It is named for the host, so two computers sharing a
// synced folder never keep each other out, while two processes of one host do.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class OwnerLock final
{
public:
    // The host name is the system's (tests give their own).
    explicit OwnerLock(const QString& storeFolder, const QString& host = QString());
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;
    ~OwnerLock();

    enum class Outcome
    {
        Owned,       // ours until this object goes
        HeldByOther, // a live process of this host owns the notes
        Unavailable, // no lock can be made there (a read-only folder): saves will say why
    };
    // Takes the lock, or a stale one of a dead process.
    [[nodiscard]] Outcome take();
    // Once the lock file went with a replaced folder: takes it again, so that
    // no start from another session becomes a second owner. Owned at once
    // while the file still names this process.
    [[nodiscard]] Outcome retake();

    struct Holder
    {
        qint64 pid = 0;
        QString host;
    };
    // Who holds it, as its lock file says.
    [[nodiscard]] std::optional<Holder> holder() const;
    [[nodiscard]] QString path() const { return m_path; }

    // The owner tells where its instance socket listens, so that a start from
    // another session (another runtime folder) can hand its command over.
    void announce(const QString& socket) const;
    // What the owner announced; "" when nothing is known.
    [[nodiscard]] QString announcedSocket() const;

    // "<folder>/.notes.json.owner-<host>.lock", the host name made a plain file name.
    [[nodiscard]] static QString pathFor(const QString& storeFolder, const QString& host);

private:
    [[nodiscard]] Outcome outcomeOf(bool locked) const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    // Locks whose files went with a replaced folder; kept until the end, as
    // letting one go removes whatever file is at its path by then.
    std::vector<std::unique_ptr<QLockFile>> m_superseded;
    bool m_lost = false;
};
