// Where the notes are kept, and moving the whole list between memory and
// "notes.json". Every outcome is reported: a note once typed is never written
// over by an unreadable file's emptiness, nor lost in a silent failed save.
#pragma once

#include "notedata.h"
#include "safefile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

using FileStamp = safefile::FileStamp;

// The outcome of one write of the store file; error is for people.
struct SaveResult
{
    SaveResult(bool ok = false, QString error = {})
        : ok(ok)
        , error(std::move(error))
    {}

    bool ok = false;
    QString error;
    // Not written: the file was no longer the version expected.
    bool changedMeanwhile = false;
    // For a write that succeeded: the stamp of the file written.
    FileStamp stamp;
};

struct LoadResult
{
    enum class State
    {
        Missing,    // no file yet: a first start, or the file was removed
        Read,       // the notes are those of the file
        Unreadable, // not JSON of ours, not a regular file, or not readable
    };
    State state = State::Missing;
    std::vector<NoteData> notes;
    std::vector<Tombstone> tombstones;
    OtherMembers fileMembers;
    // For Unreadable: what was wrong and where its content is kept, for people.
    QString message;
};

struct StoreFolders
{
    QString cloud; // its existence decides; "" for none
    QString local; // the fall-back
    QString cloudDisplayName;
};

class Store final
{
public:
    // Folders from the platform (cloud folder, else local data folder).
    Store();
    explicit Store(const StoreFolders& folders);

    [[nodiscard]] QString fileURL() const { return m_fileURL; }
    // Where the notes are kept while there is no cloud folder; "" when that
    // is fileURL() itself.
    [[nodiscard]] QString localFileURL() const { return m_localFileURL; }
    [[nodiscard]] QString folder() const;
    [[nodiscard]] bool usingICloud() const { return m_usingICloud; }
    // Shown in the storage line: the cloud folder's name ("Nextcloud", ...).
    [[nodiscard]] QString cloudDisplayName() const { return m_cloudDisplayName; }

    // Larger files are not read: far above any real store, below what a
    // device such as /dev/zero would make us allocate.
    static constexpr qint64 maxFileBytes = qint64(2) << 30;

    // The notes in file order. An undecodable file is first copied whole to
    // "notes-backup-<seconds>.json" (checked after writing); while no whole copy
    // can be made, writes refuse to replace it. A file that is not a regular
    // file is moved aside to "notes-unreadable-<seconds>" where the folder allows.
    [[nodiscard]] LoadResult read() const;
    // read()'s notes.
    [[nodiscard]] std::vector<NoteData> load() const;
    // The one writing path: replaces the file atomically (synced, renamed),
    // keeping its mode without any bits for others (0600 for a new one). A failure leaves the old
    // file whole. With `expected`, the file is replaced only while it is still that version:
    // checked right before the rename, under the lock file that other programs of ours take for the
    // same step. A file changed lately is compared by the SHA-256 of its bytes as well.
    [[nodiscard]] SaveResult writeBytes(const QByteArray& json,
                                        const std::optional<FileStamp>& expected = {},
                                        const QByteArray& expectedHash = {}) const;
    // Encodes and writes.
    [[nodiscard]] SaveResult save(const std::vector<NoteData>& notes) const;

    // When the store folder or the file belongs to another user (a shared
    // cloud folder): why the notes are neither read nor written there.
    [[nodiscard]] std::optional<QString> ownershipProblem() const;

    // "notes.json.lock", honoured by other tools too.
    [[nodiscard]] QString lockFilePath() const;

private:
    struct Shared;
    [[nodiscard]] std::optional<QString> backUp(const QByteArray& bytes) const;
    [[nodiscard]] QString freeName(const QString& stem, const QString& suffix) const;

    QString m_fileURL;
    QString m_localFileURL;
    bool m_usingICloud = false;
    QString m_cloudDisplayName;
    // Shared by copies: what one copy learnt about the file holds for all.
    std::shared_ptr<Shared> m_shared;
};
