#include "storesession.h"

#include "backups.h"
#include "conflictcopies.h"
#include "notehistory.h"
#include "safefile.h"
#include "storejson.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QByteArray hashOf(const QByteArray& bytes)
{
    return SaveWriter::hashOf(bytes);
}

} // namespace

StoreSession::StoreSession(const Store& store, QString computerId, NoteBoard& board, Hooks hooks,
                           QObject* parent, SaveWriter::Threading threading)
    : QObject(parent)
    , m_store(store)
    , m_computer(std::move(computerId))
    , m_board(board)
    , m_hooks(std::move(hooks))
{
    if (!m_hooks.clock)
        m_hooks.clock = &QDateTime::currentDateTimeUtc;
    m_writer = new SaveWriter(m_store, this, threading);
    connect(m_writer, &SaveWriter::finished, this, &StoreSession::onSaveOutcome);
    m_unreadableTimer.setSingleShot(true);
    m_unreadableTimer.setInterval(unreadableGraceMs);
    connect(&m_unreadableTimer, &QTimer::timeout, this, &StoreSession::saveNow);
    m_backupFolder = backups::defaultFolder();
}

StoreSession::~StoreSession() = default;

NoteData StoreSession::asSaved(const NoteData& note) const
{
    return !note.rtfd && m_hooks.asSaved ? m_hooks.asSaved(note) : note;
}

std::vector<NoteData> StoreSession::asSaved(std::vector<NoteData> notes) const
{
    for (NoteData& note : notes)
        note = asSaved(note);
    return notes;
}

std::vector<NoteData> StoreSession::load()
{
    // Unknown bytes: the first look at the file reads it, and finds it is
    // this very list.
    m_knownHash.clear();
    m_knownStamp = FileStamp::of(m_store.fileURL());
    LoadResult loaded = m_store.read();
    if (loaded.state == LoadResult::State::Unreadable)
        Q_EMIT userTold(loaded.message);
    adoptLoaded(loaded);
    return std::move(loaded.notes);
}

void StoreSession::adoptLoaded(const LoadResult& loaded)
{
    m_tombstones = loaded.tombstones;
    m_loadedTombstones = loaded.tombstones;
    m_fileMembers = loaded.fileMembers;
    m_known.clear();
    m_reported.clear();
    for (const NoteData& note : loaded.notes) {
        m_known.insert(note.id, note);
        if (note.history)
            noteCounts(note.history->versions);
    }
    for (const Tombstone& stone : m_tombstones)
        noteCounts(stone.versions);
    // The file as read is the common version of the next merge; made comparable
    // with our records only when another version arrives: not every start pays.
    m_base = loaded.notes;
    m_baseAsSaved = false;
}

void StoreSession::noteCounts(const VersionVector& versions)
{
    for (const auto& [computer, count] : versions)
        m_lastCount = std::max(m_lastCount, count);
}

void StoreSession::remember(const NoteData& record)
{
    if (record.history)
        noteCounts(record.history->versions);
    m_known.insert(record.id, record);
    if (const std::optional<NoteData> live = m_board.liveRecord(record.id))
        m_reported.insert(record.id, *live);
    else
        m_reported.remove(record.id);
}

std::vector<NoteData> StoreSession::records()
{
    std::vector<NoteData> live = m_board.liveRecords();
    for (NoteData& note : live) {
        const auto known = m_known.constFind(note.id);
        const NoteData* before = known == m_known.cend() ? nullptr : &*known;
        if (before) {
            const auto reported = m_reported.constFind(note.id);
            if (notehistory::sameFields(note,
                                        reported == m_reported.cend() ? *before : *reported)) {
                note = *before;
                continue;
            }
        }
        // What the note reports now is what later saves compare with.
        const NoteData shown = note;
        note = notehistory::recordEdit(before, std::move(note), m_computer, m_lastCount);
        if (note.history)
            noteCounts(note.history->versions);
        m_known.insert(note.id, note);
        m_reported.insert(note.id, shown);
    }
    return live;
}

void StoreSession::noteDeleted(const QUuid& id)
{
    const auto known = m_known.constFind(id);
    const std::optional<NoteData> live = m_board.liveRecord(id);
    VersionVector seen;
    std::vector<Dot> setAside;
    if (known != m_known.cend() && known->history)
        setAside = known->history->setAside;
    if (live) {
        NoteData record = *live;
        if (known != m_known.cend() && notehistory::sameFields(*live, *known))
            record = *known;
        else
            record = notehistory::recordEdit(known == m_known.cend() ? nullptr : &*known, record,
                                             m_computer, m_lastCount);
        seen = record.history ? record.history->versions : VersionVector{};
    } else if (known != m_known.cend() && known->history) {
        seen = known->history->versions;
    }
    m_known.remove(id);
    m_reported.remove(id);
    noteCounts(seen);
    // Joined with an earlier deletion of the same note: what both deleters saw.
    m_tombstones = storemerge::joinedTombstones(
        m_tombstones,
        {Tombstone{id, std::move(seen), std::move(setAside), m_hooks.clock().toMSecsSinceEpoch()}});
}

std::vector<Tombstone> StoreSession::liveTombstones() const
{
    const qint64 oldest = m_hooks.clock().toMSecsSinceEpoch() - tombstoneDays * 24 * 60 * 60 * 1000;
    std::vector<Tombstone> kept;
    for (const Tombstone& stone : m_tombstones) {
        if (stone.deletedAtMs >= oldest)
            kept.push_back(stone);
    }
    return storemerge::joinedTombstones(kept, {});
}

void StoreSession::startSave()
{
    // While a write of ours is in flight the file is ours: reading it now could
    // take our own version for another computer's. The writer checks that the
    // file is still the one it left, and what changed meanwhile is merged once
    // the write is back.
    std::optional<FileStamp> expected;
    if (!m_writer->busy()) {
        // A version written elsewhere since our last look is merged first, never
        // overwritten.
        if (pullExternalChanges() == Pull::Unreadable) {
            // Kept as at launch: the store backs it up and refuses to replace it
            // until a whole copy exists. An empty file (a sync client's
            // placeholder) holds nothing to keep.
            const std::optional<QByteArray> bytes =
                safefile::readRegularFile(m_store.fileURL(), Store::maxFileBytes).bytes;
            if (bytes && !bytes->isEmpty())
                (void)m_store.read();
            // These bytes are the version ours replaces: the check before the
            // rename compares with them, not with the last whole version.
            m_knownStamp = FileStamp::of(m_store.fileURL());
            m_knownHash = bytes ? hashOf(*bytes) : QByteArray();
        }
        // The version merged, not whatever the file is by now: one renamed in
        // since is merged before ours replaces it.
        if (m_conflictsInARow < maxConflictsInARow)
            expected = m_knownStamp;
    }
    m_unreadableTimer.stop();
    m_tombstones = liveTombstones();
    SaveJob job;
    job.notes = records();
    job.tombstones = m_tombstones;
    job.fileMembers = m_fileMembers;
    job.expected = expected;
    if (expected)
        job.expectedHash = m_knownHash;
    // The first save of each day this process sees makes a backup; the folder
    // decides its name, so a second start of the day or a clock moved back
    // adds a copy instead of replacing one.
    const QDateTime now = m_hooks.clock().toLocalTime();
    if (m_lastBackupDay != now.date()) {
        m_lastBackupDay = now.date();
        job.backupFolder = m_backupFolder;
        job.backupTime = now;
    }
    m_writer->submit(std::move(job));
}

void StoreSession::saveNow()
{
    startSave();
    // Whoever asks for this relies on the file holding the notes on return: a
    // save refused because the file changed is merged and written again.
    while (m_writer->busy())
        m_writer->flush();
}

void StoreSession::onSaveOutcome(const SaveOutcome& outcome)
{
    if (outcome.backupOwed)
        m_lastBackupDay = QDate();
    switch (outcome.state) {
    case SaveOutcome::State::Conflict:
        // Another computer's version came in during our write: merged, then ours
        // is written again. A file that changes under every write (a tool
        // rewriting it without end) must not keep the notes from the disk.
        ++m_conflictsInARow;
        startSave();
        return;
    case SaveOutcome::State::Written:
        m_conflictsInARow = 0;
        m_lastWriteOk = true;
        // What we wrote is the common version of the next merge, and its bytes
        // are how we know our own write when the watcher reports it.
        m_base = outcome.notes;
        m_baseAsSaved = true;
        m_knownHash = outcome.hash;
        m_knownStamp = outcome.stamp;
        Q_EMIT saveFinished(outcome.result);
        break;
    case SaveOutcome::State::Failed:
        m_conflictsInARow = 0;
        m_lastWriteOk = false;
        Q_EMIT saveFinished(outcome.result);
        break;
    }
    if (m_syncAfterWrite && !m_writer->busy()) {
        m_syncAfterWrite = false;
        syncWithFile();
    }
}

StoreSession::Pull StoreSession::pullExternalChanges()
{
    const QString path = m_store.fileURL();
    const FileStamp before = FileStamp::of(path);
    // A file gone or not regular is not another computer's version; the
    // next save writes ours.
    if (before.size < 0 && !QFileInfo::exists(path)) {
        // Removed: our next write expects no file, or it would be refused for ever.
        m_knownStamp = before;
        m_knownHash.clear();
        return Pull::Unchanged;
    }
    if ((before == m_knownStamp && !before.recent()) || before.size < 0 ||
        !QFileInfo(path).isFile())
        return Pull::Unchanged;
    // The stamp comes from the file read: a version renamed in while reading
    // is looked at next time, never taken for this one.
    const safefile::ReadResult read = safefile::readRegularFile(path, Store::maxFileBytes);
    if (!read.bytes) {
        setUnreadable();
        return Pull::Unreadable;
    }
    const QByteArray hash = hashOf(*read.bytes);
    if (hash == m_knownHash) {
        m_knownStamp = read.stamp;
        return Pull::Unchanged;
    }
    std::optional<StoreFile> decoded = storejson::decode(*read.bytes);
    if (!decoded) {
        setUnreadable();
        return Pull::Unreadable;
    }
    m_unreadableTimer.stop();
    // A newer program's members of the file: the file's version of them goes on.
    for (auto& [name, value] : decoded->otherMembers)
        m_fileMembers.insert_or_assign(name, std::move(value));
    const bool firstLook = m_knownHash.isEmpty();
    m_knownStamp = read.stamp;
    m_knownHash = hash;
    // The very version we loaded (the usual first look at launch): nothing to
    // merge, and no note's plain text made into rich text to find that out.
    if (firstLook && !m_baseAsSaved && decoded->notes == m_base &&
        decoded->tombstones == m_loadedTombstones)
        return Pull::Unchanged;
    std::vector<NoteData> theirs = asSaved(std::move(decoded->notes));
    if (!m_baseAsSaved) {
        m_base = asSaved(std::move(m_base));
        m_baseAsSaved = true;
    }
    const storemerge::State theirState{std::move(theirs), std::move(decoded->tombstones)};
    // The version we loaded, looked at for the first time: nothing to merge.
    if (firstLook && storemerge::sameState(theirState, {m_base, m_loadedTombstones}))
        return Pull::Unchanged;
    const storemerge::State ours{asSaved(records()), liveTombstones()};
    if (storemerge::sameState(ours, theirState)) {
        m_base = theirState.notes;
        return Pull::Unchanged;
    }
    ++m_externalMerges;
    applyMerge(storemerge::merge(m_base, ours, theirState, m_hooks.combineFormatting,
                                 m_hooks.clock().toMSecsSinceEpoch()));
    m_base = theirState.notes;
    // Written back only when ours differs from what the file holds now, so two
    // computers do not answer each other's writes for ever.
    return storemerge::sameState(storemerge::State{records(), m_tombstones}, theirState)
               ? Pull::Unchanged
               : Pull::Merged;
}

void StoreSession::setUnreadable()
{
    // Not merged now; retried on the next change, set aside if it stays.
    if (!m_unreadableTimer.isActive())
        m_unreadableTimer.start();
}

void StoreSession::applyMerge(const storemerge::Result& changes)
{

    m_tombstones = changes.tombstones;
    for (const Tombstone& stone : m_tombstones)
        noteCounts(stone.versions);
    for (const QUuid& id : changes.removed) {
        m_board.removeNote(id);
        m_known.remove(id);
        m_reported.remove(id);
    }
    // A note being typed in whose words lost keeps its window under its new id
    // before the winner takes the old one.
    // In two steps: one note may move to the id another leaves.
    for (const auto& [from, record] : changes.rekeyed) {
        NoteData passing = record;
        passing.id = QUuid::createUuidV5(from, QByteArrayLiteral("moving"));
        m_board.moveNote(from, passing);
        m_known.remove(from);
        m_reported.remove(from);
    }
    for (const auto& [from, record] : changes.rekeyed) {
        m_board.moveNote(QUuid::createUuidV5(from, QByteArrayLiteral("moving")), record);
        remember(record);
    }
    for (const NoteData& record : changes.updated) {
        m_board.replaceRecord(record);
        remember(record);
    }
    for (const NoteData& record : changes.added) {
        m_board.addQuietly(record);
        remember(record);
    }
}

void StoreSession::syncWithFile()
{
    if (m_writer->busy()) {
        m_syncAfterWrite = true;
        return;
    }
    const Pull pulled = pullExternalChanges();
    mergeConflictCopies();
    if (pulled == Pull::Merged)
        saveNow();
}

bool StoreSession::mergeCopy(StoreFile copy)
{
    const storemerge::State ours{asSaved(records()), liveTombstones()};
    const storemerge::State theirs{asSaved(std::move(copy.notes)), std::move(copy.tombstones)};
    const storemerge::Result result = storemerge::merge({}, ours, theirs, m_hooks.combineFormatting,
                                                        m_hooks.clock().toMSecsSinceEpoch());
    const bool changed = result.changesOurs() || result.tombstones != ours.tombstones;
    applyMerge(result);
    return changed;
}

void StoreSession::moveInLocalNotes()
{
    const QString local = m_store.localFileURL();
    if (local.isEmpty() || safefile::kindOf(local) != safefile::Kind::Regular)
        return;
    // A cloud folder named as the local data folder (or linked to it) holds this
    // very file.
    if (QFileInfo(local).canonicalFilePath() == QFileInfo(m_store.fileURL()).canonicalFilePath())
        return;
    const std::optional<QByteArray> bytes =
        safefile::readRegularFile(local, Store::maxFileBytes).bytes;
    std::optional<StoreFile> stored = bytes ? storejson::decode(*bytes) : std::nullopt;
    if (!stored) {
        Q_EMIT userTold(tr("The notes kept on this computer (%1) cannot be read, so they were "
                           "not added to those in %2. The file is left where it is.")
                            .arg(local, m_store.folder()));
        return;
    }
    if (mergeCopy(std::move(*stored))) {
        saveNow();
        // Not in the cloud file yet: the local one stays, and the next start tries again.
        if (!m_lastWriteOk)
            return;
    }
    const QString base = local + QStringLiteral(".moved-to-cloud-") +
                         m_hooks.clock().toLocalTime().date().toString(Qt::ISODate);
    QString aside = base;
    for (int n = 2; safefile::kindOf(aside) != safefile::Kind::Missing; ++n)
        aside = base + u'-' + QString::number(n);
    if (safefile::moveAside(local, aside))
        return;
    Q_EMIT userTold(tr("The notes kept on this computer were added to those in %1, where "
                       "they are kept from now on. The old file is kept as %2.")
                        .arg(m_store.folder(), aside));
}

void StoreSession::mergeConflictCopies()
{
    QStringList found;
    bool changed = false;
    for (const QString& path : conflictcopies::find(m_store.folder())) {
        const std::optional<QByteArray> bytes =
            safefile::readRegularFile(path, Store::maxFileBytes).bytes;
        if (!bytes)
            continue;
        const QByteArray hash = hashOf(*bytes);
        // A copy equal to one merged already is moved with the others.
        if (m_mergedCopies.contains(hash)) {
            found << path;
            continue;
        }
        std::optional<StoreFile> copy = storejson::decode(*bytes);
        // An unreadable copy is left where it is.
        if (!copy)
            continue;
        changed = mergeCopy(std::move(*copy)) || changed;
        m_mergedCopies << hash;
        found << path;
    }
    if (found.isEmpty())
        return;
    // Saved before the copies move: the notes are in notes.json first.
    if (changed)
        saveNow();
    for (const QString& path : found)
        (void)conflictcopies::moveToMerged(path);
}

std::variant<int, QString> StoreSession::restoreFrom(const QString& backupPath)
{
    const std::optional<QByteArray> bytes =
        safefile::readRegularFile(backupPath, Store::maxFileBytes).bytes;
    std::optional<StoreFile> backup = bytes ? storejson::decode(*bytes) : std::nullopt;
    if (!backup)
        return tr("The backup %1 cannot be read.").arg(backupPath);
    std::vector<NoteData> restored = backups::toRestore(asSaved(records()), backup->notes);
    for (NoteData& data : restored) {
        // It comes back newer than its deletion, here and elsewhere.
        const auto stone = std::find_if(m_tombstones.begin(), m_tombstones.end(),
                                        [&data](const Tombstone& t) { return t.id == data.id; });
        data.history.reset();
        if (stone != m_tombstones.end()) {
            data.history = NoteHistory{};
            data.history->versions = stone->versions;
            m_tombstones.erase(stone);
        }
        m_board.addQuietly(data);
    }
    if (!restored.empty())
        saveNow();
    return int(restored.size());
}

bool StoreSession::reload(bool saveFailing)
{
    if (saveFailing)
        return false; // the edits in the windows exist nowhere else
    const safefile::ReadResult read =
        safefile::readRegularFile(m_store.fileURL(), Store::maxFileBytes);
    LoadResult loaded = m_store.read();
    if (loaded.state != LoadResult::State::Read) {
        // A missing or half-written file is not "no notes": keep ours.
        if (!loaded.message.isEmpty())
            Q_EMIT userTold(loaded.message);
        return false;
    }
    // The file as read is the common version of the next merge.
    m_knownStamp = read.stamp;
    m_knownHash.clear();
    adoptLoaded(loaded);
    m_board.replaceAll(std::move(loaded.notes));
    return true;
}
