// Writes the store on a thread of its own, so that encoding and writing a large
// store never holds up typing. Saves asked for while one runs become one more
// save of the newest list; outcomes come back on the owner's thread in order.
#pragma once

#include "store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct SaveJob
{
    std::vector<NoteData> notes;
    // The file as the owner last merged it. When the file is no longer that
    // right before ours is renamed into place, someone else wrote it: nothing
    // is written and the outcome says so. Absent: the file as this writer's
    // previous save left it.
    std::optional<FileStamp> expected;
    // The first save of a day copies the file it replaces into this folder first.
    QString backupFolder;
    QDateTime backupTime; // local time, names the backup
    std::vector<Tombstone> tombstones;
    // The hash of the version `expected` names, for a file changed lately.
    QByteArray expectedHash;
    // The file's members of a newer program, written back as they were.
    OtherMembers fileMembers;
};

struct SaveOutcome
{
    enum class State
    {
        Written,
        Failed,   // result.error tells why; the file is as it was
        Conflict, // the file changed since the owner looked: not written
    };
    quint64 serial = 0; // submit()'s number for the save that ran
    State state = State::Failed;
    SaveResult result;
    // For Written: the hash of the bytes written, the stamp of the file written
    // (from the file itself, before it was renamed into place), and what was written.
    QByteArray hash;
    FileStamp stamp;
    std::vector<NoteData> notes;
    std::vector<Tombstone> tombstones;
    // The job's backup was not made (nothing was written): the next save owes it.
    bool backupOwed = false;
};

class SaveWriter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaveWriter)
public:
    enum class Threading
    {
        Own,    // a thread of its own writes
        Inline, // nothing is written until runPending() or flush(), on the caller's thread
    };
    explicit SaveWriter(const Store& store, QObject* parent = nullptr,
                        Threading threading = Threading::Own);
    // Finishes the saves asked for; their outcomes are not delivered.
    ~SaveWriter() override;

    // Queues a save; when one is waiting already, this replaces it. The serial of
    // the save its outcome will carry.
    quint64 submit(SaveJob job);
    // Waits for every save asked for, then delivers the outcomes not yet delivered.
    void flush();
    // Inline: runs the waiting save, if any, and delivers its outcome.
    void runPending();
    // A save is waiting, running, or its outcome has not been delivered yet.
    [[nodiscard]] bool busy() const;

    // The hash the outcomes carry.
    [[nodiscard]] static QByteArray hashOf(const QByteArray& bytes);

Q_SIGNALS:
    void finished(const SaveOutcome& outcome);

private:
    struct Queued
    {
        quint64 serial = 0;
        SaveJob job;
    };
    struct Encoded
    {
        NoteData record;
        QByteArray json;
    };

    void run();
    // Takes the waiting save; false when there is none (or, with `wait`, when stopping).
    bool take(Queued& queued, bool wait);
    void finish(SaveOutcome outcome);
    SaveOutcome write(Queued queued);
    [[nodiscard]] std::optional<QByteArray> encode(const std::vector<NoteData>& notes,
                                                   const std::vector<Tombstone>& tombstones,
                                                   const OtherMembers& fileMembers);
    void deliver();

    Store m_store;
    // Only the worker touches these.
    QHash<QUuid, Encoded> m_encoded;
    std::optional<FileStamp> m_lastWritten;
    QByteArray m_lastHash;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Queued> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::deque<SaveOutcome> m_done;
    quint64 m_serial = 0;
    int m_undelivered = 0;
    Threading m_threading = Threading::Own;
    std::thread m_thread;
};

Q_DECLARE_METATYPE(SaveOutcome)
