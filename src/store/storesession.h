// Keeps notes.json and the open notes in step: writes the notes off the UI
// thread, merges the versions other computers write (and the conflict copies
// sync clients leave beside it) into the open notes by their histories,
// records deletions, makes the day's backup and restores from backups. It
// reaches the notes only through a NoteBoard, so that it runs without windows.
#pragma once

#include "noteboard.h"
#include "savewriter.h"
#include "store.h"
#include "storemerge.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <variant>
#include <vector>

class StoreSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreSession)
public:
    // A deleted note is remembered this long, so that an old copy of it
    // elsewhere does not bring it back.
    static constexpr qint64 tombstoneDays = 90;
    // An external version that stays unreadable this long is set aside.
    static constexpr int unreadableGraceMs = 10000;

    struct Hooks
    {
        // A record as our saves write it, for comparing notes that carry no
        // history with what was written without the rich text.
        std::function<NoteData(const NoteData&)> asSaved;
        // New words from one side with the formatting the other gave the old ones.
        storemerge::CombineFormatting combineFormatting;
        // Now; tests fix it.
        std::function<QDateTime()> clock;
    };

    StoreSession(const Store& store, QString computerId, NoteBoard& board, Hooks hooks,
                 QObject* parent = nullptr,
                 SaveWriter::Threading threading = SaveWriter::Threading::Own);
    ~StoreSession() override;

    [[nodiscard]] const Store& store() const { return m_store; }
    [[nodiscard]] QString computerId() const { return m_computer; }
    [[nodiscard]] SaveWriter& writer() { return *m_writer; }

    // Reads the file at launch: the notes to build, in order. An unreadable
    // file is kept aside as the store says, and told through userTold.
    [[nodiscard]] std::vector<NoteData> load();
    // The notes with their histories, a local edit counted as a change of
    // this computer.
    [[nodiscard]] std::vector<NoteData> records();
    // A note the user deleted: remembered so that the deletion travels.
    void noteDeleted(const QUuid& id);
    [[nodiscard]] const std::vector<Tombstone>& tombstones() const { return m_tombstones; }

    // Hands the notes to the writer, after merging a version written elsewhere
    // since our last look; returns at once.
    void startSave();
    // Saves and returns once the file holds the notes (or the save failed).
    void saveNow();
    [[nodiscard]] bool isWriting() const { return m_writer->busy(); }
    // Merges a version of the file that we did not write and the conflict
    // copies beside it; writes the merged notes back when they differ from
    // the file. Runs when the watched file has settled and before each save.
    void syncWithFile();
    // Once a cloud folder holds the notes: the notes kept before in the local
    // data folder are merged into them (nothing overwritten), saved, and the
    // local file renamed beside itself so it is merged only once. Told
    // through userTold.
    void moveInLocalNotes();
    // How many times a version of the file that we did not write was merged.
    [[nodiscard]] int externalMerges() const { return m_externalMerges; }

    // Saves pending edits, then replaces the notes by the file's. Nothing
    // changes when that save fails (false) or the file is missing or unreadable.
    bool reload(bool saveFailing);
    // Adds the notes of a backup that are missing or differ as new notes and
    // saves; their count, or the error text when the backup cannot be read.
    [[nodiscard]] std::variant<int, QString> restoreFrom(const QString& backupPath);

    void setBackupFolder(const QString& folder) { m_backupFolder = folder; }
    [[nodiscard]] QString backupFolder() const { return m_backupFolder; }

Q_SIGNALS:
    // Every write's outcome, whoever asked for it.
    void saveFinished(const SaveResult& result);
    // A message for the user.
    void userTold(const QString& text);

private:
    enum class Pull
    {
        Unchanged,
        Merged,
        Unreadable,
    };

    void onSaveOutcome(const SaveOutcome& outcome);
    Pull pullExternalChanges();
    void applyMerge(const storemerge::Result& changes);
    void mergeConflictCopies();
    // Merges a copy of the notes made elsewhere into ours; true when ours changed.
    bool mergeCopy(StoreFile copy);
    void setUnreadable();
    void remember(const NoteData& record);
    // Takes what the file held as known, as the base, and its counts as seen.
    void adoptLoaded(const LoadResult& loaded);
    void noteCounts(const VersionVector& versions);
    [[nodiscard]] NoteData asSaved(const NoteData& note) const;
    [[nodiscard]] std::vector<NoteData> asSaved(std::vector<NoteData> notes) const;
    [[nodiscard]] std::vector<Tombstone> liveTombstones() const;

    Store m_store;
    QString m_computer;
    NoteBoard& m_board;
    Hooks m_hooks;
    SaveWriter* m_writer = nullptr;

    // Each note as last written, read or merged, with its history, and what its
    // note reported right after taking it: a note that still reports that is
    // unchanged, whatever its window made of the record.
    QHash<QUuid, NoteData> m_known;
    QHash<QUuid, NoteData> m_reported;
    std::vector<Tombstone> m_tombstones;
    OtherMembers m_fileMembers;
    // This computer's highest change count on any note or deletion seen.
    qint64 m_lastCount = 0;

    // The notes as the file held them when we last read or wrote it: the common
    // version for notes that carry no history.
    std::vector<NoteData> m_base;
    std::vector<Tombstone> m_loadedTombstones;
    // Writes refused one after the other because the file had changed; after
    // this many the next one is written whatever the file holds.
    static constexpr int maxConflictsInARow = 16;
    int m_conflictsInARow = 0;
    bool m_baseAsSaved = true;
    QByteArray m_knownHash;
    // The version of the file last read or written; a stat that differs makes
    // us read it again, its bytes decide.
    FileStamp m_knownStamp;
    bool m_syncAfterWrite = false;
    int m_externalMerges = 0;
    bool m_lastWriteOk = false;
    QTimer m_unreadableTimer;
    QList<QByteArray> m_mergedCopies;
    QString m_backupFolder;
    QDate m_lastBackupDay;
};
