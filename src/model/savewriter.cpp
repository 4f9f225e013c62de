#include "savewriter.h"

#include "backups.h"
#include "safefile.h"
#include "storejson.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
constexpr int writerNice = 19;
#endif

} // namespace

SaveWriter::SaveWriter(const Store& store, QObject* parent, Threading threading)
    : QObject(parent)
    , m_store(store)
    , m_threading(threading)
{
    if (m_threading == Threading::Own)
        m_thread = std::thread([this] { run(); });
}

SaveWriter::~SaveWriter()
{
    if (m_threading == Threading::Inline)
        return;
    {
        const std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QByteArray SaveWriter::hashOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

quint64 SaveWriter::submit(SaveJob job)
{
    quint64 serial = 0;
    {
        const std::scoped_lock lock(m_mutex);
        if (m_waiting) {
            // The waiting save never runs: its day's backup is still owed.
            if (job.backupFolder.isEmpty() && !m_waiting->job.backupFolder.isEmpty()) {
                job.backupFolder = m_waiting->job.backupFolder;
                job.backupTime = m_waiting->job.backupTime;
            }
            if (!job.expected) {
                job.expected = m_waiting->job.expected;
                job.expectedHash = m_waiting->job.expectedHash;
            }
        } else {
            ++m_undelivered;
        }
        serial = ++m_serial;
        m_waiting = Queued{serial, std::move(job)};
    }
    m_wake.notify_all();
    return serial;
}

bool SaveWriter::busy() const
{
    const std::scoped_lock lock(m_mutex);
    return m_waiting || m_running || m_undelivered > 0;
}

void SaveWriter::runPending()
{
    Queued queued;
    if (m_threading == Threading::Inline && take(queued, false))
        finish(write(std::move(queued)));
    deliver();
}

void SaveWriter::flush()
{
    if (m_threading == Threading::Inline) {
        runPending();
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_waiting && !m_running; });
    }
    deliver();
}

void SaveWriter::deliver()
{
    for (;;) {
        SaveOutcome outcome;
        {
            const std::scoped_lock lock(m_mutex);
            if (m_done.empty())
                return;
            outcome = std::move(m_done.front());
            m_done.pop_front();
            --m_undelivered;
        }
        Q_EMIT finished(outcome);
    }
}

void SaveWriter::run()
{
    // Encoding, hashing and backing up a store of pictures takes a core for
    // a while: typing and commands on the UI thread go first. Only the
    // weakest nice value makes the scheduler hand the core back to a waking
    // UI thread at once rather than after several milliseconds; an idle core
    // still gives the writer all it wants. The nice value of a Linux thread
    // is its own.
#ifdef __linux__
    (void)::setpriority(PRIO_PROCESS, ::gettid(), writerNice);
#endif
    for (;;) {
        Queued queued;
        if (!take(queued, true))
            return; // stopping, and nothing left to write
        finish(write(std::move(queued)));
        QMetaObject::invokeMethod(this, &SaveWriter::deliver, Qt::QueuedConnection);
    }
}

bool SaveWriter::take(Queued& queued, bool wait)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_wake.wait(lock, [this] { return m_waiting || m_stopping; });
    if (!m_waiting)
        return false;
    queued = std::move(*m_waiting);
    m_waiting.reset();
    m_running = true;
    return true;
}

void SaveWriter::finish(SaveOutcome outcome)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_running = false;
        m_done.push_back(std::move(outcome));
    }
    m_idle.notify_all();
}

SaveOutcome SaveWriter::write(Queued queued)
{
    SaveOutcome outcome;
    outcome.serial = queued.serial;
    SaveJob& job = queued.job;
    const QString path = m_store.fileURL();

    const std::optional<FileStamp> expected = job.expected ? job.expected : m_lastWritten;
    const QByteArray expectedHash = job.expected ? job.expectedHash : m_lastHash;
    const auto refuse = [&] {
        // Another program wrote meanwhile: its version is merged before ours is
        // written. The save waiting behind this one was made without seeing it.
        outcome.state = SaveOutcome::State::Conflict;
        outcome.backupOwed = !job.backupFolder.isEmpty();
        // A stamp no file has: saves asked for before the owner has looked
        // again are refused too.
        m_lastWritten = FileStamp{-2, 0, 0};
        const std::scoped_lock lock(m_mutex);
        if (m_waiting) {
            m_waiting.reset();
            --m_undelivered;
        }
        return outcome;
    };
    // Checked here to spare the work, and again right before the rename.
    if (expected && FileStamp::of(path) != *expected)
        return refuse();
    m_lastWritten = expected;

    const std::optional<QByteArray> bytes = encode(job.notes, job.tombstones, job.fileMembers);
    if (!bytes) {
        outcome.result = m_store.save(job.notes); // says why it cannot be encoded
        outcome.backupOwed = !job.backupFolder.isEmpty();
        return outcome;
    }
    if (!job.backupFolder.isEmpty()) {
        const std::optional<QByteArray> old =
            safefile::readRegularFile(path, Store::maxFileBytes).bytes;
        // A failed backup (a full disk) never stops the save.
        if (old && !old->isEmpty()) {
            if (const std::optional<QString> error =
                    backups::write(job.backupFolder, *old, job.backupTime))
                qWarning("Quillmote: no backup of the notes today: %s", qPrintable(*error));
        }
    }
    outcome.result = m_store.writeBytes(*bytes, expected, expectedHash);
    if (outcome.result.changedMeanwhile) {
        // The backup of the version seen was made; the day's one is done.
        job.backupFolder.clear();
        return refuse();
    }
    if (!outcome.result.ok)
        return outcome;
    outcome.state = SaveOutcome::State::Written;
    outcome.hash = hashOf(*bytes);
    outcome.stamp = outcome.result.stamp;
    outcome.notes = std::move(job.notes);
    outcome.tombstones = std::move(job.tombstones);
    m_lastWritten = outcome.stamp;
    m_lastHash = outcome.hash;
    return outcome;
}

std::optional<QByteArray> SaveWriter::encode(const std::vector<NoteData>& notes,
                                             const std::vector<Tombstone>& tombstones,
                                             const OtherMembers& fileMembers)
{
    std::vector<QByteArray> parts;
    parts.reserve(notes.size());
    QHash<QUuid, Encoded> next;
    next.reserve(qsizetype(notes.size()));
    for (const NoteData& note : notes) {
        const auto known = m_encoded.constFind(note.id);
        if (known != m_encoded.cend() && storejson::encodesSame(known->record, note)) {
            parts.push_back(known->json);
        } else {
            std::optional<QByteArray> json = storejson::encodeNote(note);
            if (!json)
                return std::nullopt;
            parts.push_back(std::move(*json));
        }
        next.insert(note.id, Encoded{note, parts.back()});
    }
    m_encoded = std::move(next);
    return storejson::assemble(1, parts, tombstones, fileMembers);
}
