/*
 * Plays random schedules of typing, saving, deleting, restarting and file syncing on several
 * simulated computers, then checks that no typed word was lost or wrongly doubled and no deleted
 * note revived. A Model owns the Computers, each a Board of open notes driven by a StoreSession on
 * files in a temporary folder, and plays both the users and the sync engine. Choices decides each
 * step, so a schedule can be repeated from its seed or bytes. Model::run() takes the steps,
 * settles until nothing moves, syncs twice more to see the files stay still, and returns the
 * broken rules in the Outcome.
 */
#include "syncmodel.h"

#include "conflictcopies.h"
#include "storejson.h"
#include "storemerge.h"
#include "storesession.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <random>

namespace syncmodel {

namespace {

// Where the schedule's choices come from: a seeded generator or a fuzzer's bytes.
class Choices
{
public:
    explicit Choices(std::uint64_t seed)
        : m_random(seed)
    {}
    Choices(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {}

    // Gives a number from 0 to n - 1. With n of 1 or less no byte or random number is used up. In
    // byte mode a call takes one byte: 23 with n = 10 gives 3. Once the bytes run out it gives 0,
    // so a step already begun can finish.
    int below(int n)
    {
        if (n <= 1)
            return 0;
        if (m_data) {
            if (m_at >= m_size)
                return 0;
            return int(m_data[m_at++] % unsigned(n));
        }
        // A plain remainder, since the results of std::uniform_int_distribution differ between
        // standard libraries and a seed would not repeat its schedule everywhere.
        return int(m_random() % std::uint64_t(n));
    }
    // Stays false for a seeded generator, whose m_data is null; such a run ends by its step count
    // alone.
    [[nodiscard]] bool exhausted() const { return m_data && m_at >= m_size; }

private:
    std::mt19937_64 m_random;
    // Not owned: the caller's bytes must outlive this object.
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_at = 0;
};

// The open notes of one running program: what its windows show.
class Board final : public NoteBoard
{
public:
    // The model edits this list directly when it plays the user; the session goes through the
    // NoteBoard methods.
    std::vector<NoteData> notes;

    std::vector<NoteData> liveRecords() const override { return notes; }
    std::optional<NoteData> liveRecord(const QUuid& id) const override
    {
        for (const NoteData& note : notes) {
            if (note.id == id)
                return note;
        }
        return std::nullopt;
    }
    // An id that is not on the board changes nothing; the record is not added.
    void replaceRecord(const NoteData& record) override
    {
        for (NoteData& note : notes) {
            if (note.id == record.id)
                note = record;
        }
    }
    // The record may carry another id than the note it replaces, so the match is on from and not
    // on record.id.
    void moveNote(const QUuid& from, const NoteData& record) override
    {
        if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE"))
            qInfo("  move %s -> %s (%s)", qPrintable(from.toString().right(9)),
                  qPrintable(record.id.toString().right(9)), qPrintable(record.text));
        for (NoteData& note : notes) {
            if (note.id == from)
                note = record;
        }
    }
    void addQuietly(const NoteData& record) override
    {
        if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE"))
            qInfo("  add %s (%s)", qPrintable(record.id.toString().right(9)),
                  qPrintable(record.text));
        notes.push_back(record);
    }
    void removeNote(const QUuid& id) override
    {
        std::erase_if(notes, [&id](const NoteData& note) { return note.id == id; });
    }
    void replaceAll(std::vector<NoteData> records) override { notes = std::move(records); }
};

// Model keeps each one behind a unique_ptr, so the address of board, which start() hands to the
// session, does not change.
struct Computer
{
    QString name;
    QString root; // the folder Quillmote/ lies in
    QString computerId;
    Board board;
    // Declared after board, so it is destroyed before it.
    std::unique_ptr<StoreSession> session;
    // Set by type() and newNote(), cleared by start() and where step() or settle() begins a save.
    bool dirty = false;

    [[nodiscard]] QString file() const { return root + QStringLiteral("/Quillmote/notes.json"); }
};

// No value means the file could not be opened, which is kept apart from an empty file.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Written as sync clients do: a temporary file renamed over the old one.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString temporary = path + QStringLiteral(".syncing");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(bytes);
    file.close();
    // QFile::rename() does not overwrite, so with the old file in place it would fail and the old
    // bytes would stay.
    QFile::remove(path);
    QFile::rename(temporary, path);
}

// Beside the files it keeps its own record of who typed which word and what was deleted, and
// check() holds the final files against that record. The counters are not reset, so a Model serves
// one run.
class Model
{
public:
    Model(Choices& choices, Topology topology, int computers)
        : m_choices(choices)
        , m_topology(topology)
    {
        // In a shared folder i % folders is 0 for every computer, so all open the same file;
        // otherwise computer i gets folder i.
        const int folders = topology == Topology::SharedFolder ? 1 : computers;
        for (int i = 0; i < folders; ++i)
            m_folders << m_dir.path() + QStringLiteral("/folder%1").arg(i);
        for (int i = 0; i < computers; ++i) {
            auto computer = std::make_unique<Computer>();
            computer->name = QStringLiteral("c%1").arg(i);
            computer->root = m_folders.at(i % folders);
            computer->computerId = QStringLiteral("%1").arg(i + 1, 16, 10, QChar(u'0'));
            m_computers.push_back(std::move(computer));
        }
        for (auto& computer : m_computers)
            start(*computer);
        // One entry per folder, at the same index as in m_folders. Each begins without bytes and
        // at sequence 0, so nothing is delivered until observe() has found a file.
        m_seen.resize(std::size_t(m_folders.size()));
    }

    Outcome run(int steps)
    {
        Outcome outcome;
        for (int i = 0; i < steps && !m_choices.exhausted(); ++i) {
            step();
            ++outcome.steps;
        }
        settle();
        // The settled state. A program that answers each sync with a fresh write shows up as
        // changed bytes after the two rounds below.
        std::vector<QByteArray> before = files();
        // Nobody types any more: nothing may be written again.
        for (int round = 0; round < 2; ++round) {
            for (auto& computer : m_computers)
                computer->session->syncWithFile();
            syncAll();
        }
        if (files() != before)
            m_faults << QStringLiteral("files still change with nobody typing");
        check();
        outcome.faults = m_faults;
        outcome.writes = m_writes;
        return outcome;
    }

private:
    // Also called by restart(), so all that a new session needs is set up here: hooks, backup
    // folder and the counting of writes.
    void start(Computer& computer)
    {
        QDir().mkpath(computer.root);
        const Store store(StoreFolders{computer.root, computer.root + QStringLiteral("/local"),
                                       QStringLiteral("Sync")});
        StoreSession::Hooks hooks;
        // The hook gives each session the same fixed time, so times taken from it cannot tell
        // which edit was later.
        hooks.clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone::utc()); };
        computer.session = std::make_unique<StoreSession>(store, computer.computerId,
                                                          computer.board, std::move(hooks), nullptr,
                                                          SaveWriter::Threading::Inline);
        computer.session->setBackupFolder(m_dir.path() + QStringLiteral("/backups-") +
                                          computer.name);
        // The connection ends with its session, while m_writes belongs to the model and keeps
        // counting over restarts.
        QObject::connect(computer.session.get(), &StoreSession::saveFinished,
                         [this](const SaveResult& result) {
                             if (result.ok)
                                 ++m_writes;
                         });
        computer.board.notes = computer.session->load();
        computer.dirty = false;
    }

    // Picks a computer, then one of ten actions; the repeated cases set the weights, so typing has
    // three in ten. An action that finds nothing to do still counts as a step.
    void step()
    {
        Computer& c = *m_computers[std::size_t(m_choices.below(int(m_computers.size())))];
        const int what = m_choices.below(10);
        if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE")) {
            QStringList shown;
            for (const NoteData& n : c.board.notes)
                shown << n.id.toString().right(9) + u'=' + n.text;
            qInfo("%s step %d: %s", qPrintable(c.name), what, qPrintable(shown.join(u" | ")));
        }
        switch (what) {
        case 0:
        case 1:
        case 2:
            type(c);
            break;
        case 3:
            if (m_choices.below(3) == 0)
                remove(c);
            else
                newNote(c);
            break;
        // Starting a save and running the pending writer are separate actions, so typing, syncing
        // or a restart can fall between them.
        case 4:
            if (c.dirty) {
                c.dirty = false;
                c.session->startSave();
            }
            break;
        case 5:
            c.session->writer().runPending();
            break;
        case 6:
            c.session->syncWithFile();
            break;
        case 7:
        case 8:
            syncStep();
            break;
        // One in four of this tenth, so a restart comes about once in 40 steps.
        case 9:
            if (m_choices.below(4) == 0)
                restart(c);
            else
                syncStep();
            break;
        }
    }

    // Words are numbered across all computers, w1, w2 and so on, and hold no space. Splitting a
    // text at spaces gives them back, and each has a single typist in m_typedBy.
    QString word() { return QStringLiteral("w%1").arg(++m_words); }

    void type(Computer& c)
    {
        if (c.board.notes.empty()) {
            newNote(c);
            return;
        }
        NoteData& note = c.board.notes[std::size_t(m_choices.below(int(c.board.notes.size())))];
        const QString typed = word();
        note.text += u' ' + typed;
        m_typedBy[typed] = c.name;
        c.dirty = true;
    }

    void newNote(Computer& c)
    {
        NoteData note;
        // The counter is shared by all computers, so two of them cannot make the same id. The
        // first note's id ends in 000000000001.
        note.id = QUuid::fromString(
            QStringLiteral("00000000-0000-4000-8000-%1").arg(++m_notesMade, 12, 10, QChar(u'0')));
        note.text = word();
        m_typedBy[note.text] = c.name;
        c.board.notes.push_back(note);
        c.dirty = true;
    }

    // Notes down what the deleter saw before the note goes: check() then accepts that these words
    // are missing, and accepts the note's return only with others.
    void remove(Computer& c)
    {
        if (c.board.notes.empty())
            return;
        const std::size_t at = std::size_t(m_choices.below(int(c.board.notes.size())));
        const NoteData note = c.board.notes[at];
        for (const QString& w : note.text.split(u' ', Qt::SkipEmptyParts))
            m_deletedWords.insert(w);
        const QStringList seen = note.text.split(u' ', Qt::SkipEmptyParts);
        m_deletions.push_back({note.id, QSet<QString>(seen.begin(), seen.end())});
        c.session->noteDeleted(note.id);
        if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE"))
            qInfo("%s deletes %s", qPrintable(c.name), qPrintable(note.id.toString().right(9)));
        c.board.notes.erase(c.board.notes.begin() + qsizetype(at));
        // Deleting saves at once.
        c.session->saveNow();
    }

    void restart(Computer& c)
    {
        // Quitting saves everything first.
        c.session->saveNow();
        // The old session must be gone before start() makes the next one, or two would work on the
        // same board.
        c.session.reset();
        c.board.notes.clear();
        start(c);
        c.session->syncWithFile();
    }

    // ---- the sync engine ----

    std::vector<QByteArray> files() const
    {
        std::vector<QByteArray> out;
        // A missing file is entered as "-", so a file that appears later counts as a change.
        for (const QString& folder : m_folders)
            out.push_back(readFile(folder + QStringLiteral("/Quillmote/notes.json")).value_or("-"));
        return out;
    }

    // The counter keeps copies from overwriting one another; names repeat only after 10000
    // conflicts. The first conflict puts 100001 in the place of the time.
    QString conflictName(int folder)
    {
        const QString dir = m_folders.at(folder) + QStringLiteral("/Quillmote/");
        ++m_conflicts;
        if (m_topology == Topology::Nextcloud)
            return dir + QStringLiteral("notes (conflicted copy 2026-12-17 10%1).json")
                             .arg(m_conflicts % 10000, 4, 10, QChar(u'0'));
        return dir + QStringLiteral("notes.sync-conflict-20261217-10%1-ABCDEFG.json")
                         .arg(m_conflicts % 10000, 4, 10, QChar(u'0'));
    }

    // One delivery between two folders (or a folder and the server).
    void syncStep()
    {
        if (m_topology == Topology::SharedFolder || m_folders.size() < 2)
            return;
        const int from = m_choices.below(int(m_folders.size()));
        // Picks among the other folders by skipping from. With three folders and from = 1, a 0
        // stays 0 and a 1 becomes 2.
        int to = m_choices.below(int(m_folders.size()) - 1);
        if (to >= from)
            ++to;
        deliver(from, to);
    }

    // What the engine knows of a folder's file: the bytes it last saw there,
    // how new they are, and whether the program wrote them (not the engine).
    struct Seen
    {
        std::optional<QByteArray> bytes;
        // Counted over all folders by m_sequence, so versions in different folders can be
        // compared; 0 means no file was seen yet.
        int sequence = 0;
        // While true, different bytes arriving here make a conflict instead of replacing the file.
        bool local = false;
    };

    QString fileOf(int folder) const
    {
        return m_folders.at(folder) + QStringLiteral("/Quillmote/notes.json");
    }

    // Finds what a program wrote since the last look by comparing bytes. A missing file changes
    // nothing, so the engine does not pass on a removal.
    void observe(int folder)
    {
        Seen& seen = m_seen[std::size_t(folder)];
        const std::optional<QByteArray> now = readFile(fileOf(folder));
        if (now && now != seen.bytes) {
            seen.bytes = now;
            seen.sequence = ++m_sequence;
            seen.local = true;
        }
    }

    void engineWrites(int folder, const QByteArray& bytes, int sequence)
    {
        if (readFile(fileOf(folder)) != bytes)
            replaceFile(fileOf(folder), bytes);
        // Recording the bytes with local false keeps the next observe() from taking the engine's
        // own write for an edit by the program.
        m_seen[std::size_t(folder)] = Seen{bytes, sequence, false};
    }

    // The engine moves the newer of two folders' versions to the other. When
    // the other changed too, one is kept as notes.json and the other is
    // written beside it as a conflict copy.
    void deliver(int from, int to)
    {
        // The order matters when both files changed since the last look: from gets, say, 5 and to
        // gets 6. The test below then returns, and the conflict is left to the delivery the other
        // way.
        observe(from);
        observe(to);
        const Seen source = m_seen[std::size_t(from)];
        const Seen target = m_seen[std::size_t(to)];
        if (!source.bytes || source.sequence <= target.sequence)
            return;
        if (source.bytes == target.bytes) {
            // Nothing to write, but the number moves up so that the two folders count as level.
            m_seen[std::size_t(to)].sequence = source.sequence;
            return;
        }
        // The target has no file, or holds a version the engine already delivered, so replacing it
        // loses no edit.
        if (!target.bytes || !target.local) {
            engineWrites(to, *source.bytes, source.sequence);
            // The source's version is now in both folders, so a newer one may replace it here
            // without a conflict.
            m_seen[std::size_t(from)].local = false;
            return;
        }
        // Both changed. Syncthing keeps either by its rules; the server of
        // Nextcloud keeps what reached it first (here: the target's).
        const bool keepSource = m_topology == Topology::Syncthing && m_choices.below(2) == 0;
        const QByteArray kept = keepSource ? *source.bytes : *target.bytes;
        const QByteArray aside = keepSource ? *target.bytes : *source.bytes;
        // Syncthing writes the copy where it finds the conflict; the Nextcloud
        // client keeps its own version as the copy.
        replaceFile(conflictName(m_topology == Topology::Nextcloud ? from : to), aside);
        // A fresh number makes the kept version newer than what a third folder was last seen with,
        // and giving it to both sides stops a second delivery between them.
        const int sequence = ++m_sequence;
        engineWrites(to, kept, sequence);
        engineWrites(from, kept, sequence);
    }

    // Goes over both directions of each pair, as deliver() leaves some conflicts to the opposite
    // one. With a single folder it does nothing.
    void syncAll()
    {
        for (int from = 0; from < int(m_folders.size()); ++from) {
            for (int to = 0; to < int(m_folders.size()); ++to) {
                if (from != to)
                    deliver(from, to);
            }
        }
    }

    // Everything saved, synced and merged until nothing moves.
    void settle()
    {
        // If 12 rounds are not enough, the loop just ends; run() then compares the files again and
        // check() looks for copies left over.
        for (int round = 0; round < 12; ++round) {
            const std::vector<QByteArray> before = files();
            for (auto& computer : m_computers) {
                if (computer->dirty) {
                    computer->dirty = false;
                    computer->session->saveNow();
                }
                // A save begun by step() may still be waiting even when the computer is not dirty.
                // It is finished before the session looks at the file.
                while (computer->session->isWriting())
                    computer->session->writer().runPending();
                computer->session->syncWithFile();
            }
            syncAll();
            bool copiesLeft = false;
            for (const QString& folder : m_folders)
                copiesLeft = copiesLeft ||
                             !conflictcopies::find(folder + QStringLiteral("/Quillmote")).isEmpty();
            // Two full rounds pass before this can return. Copies are asked for separately because
            // files() reads only notes.json.
            if (round > 1 && files() == before && !copiesLeft)
                return;
        }
    }

    // ---- the rules ----

    void check()
    {
        std::vector<StoreFile> decoded;
        for (const QString& folder : m_folders) {
            const QString path = folder + QStringLiteral("/Quillmote/notes.json");
            const std::optional<QByteArray> bytes = readFile(path);
            std::optional<StoreFile> file = bytes ? storejson::decode(*bytes) : std::nullopt;
            if (!file) {
                // Without a typed word a missing file is no fault. Either way the check ends here,
                // as the later rules need every file decoded.
                if (m_words > 0)
                    m_faults << QStringLiteral("%1 holds no readable notes").arg(path);
                return;
            }
            decoded.push_back(std::move(*file));
            if (!conflictcopies::find(folder + QStringLiteral("/Quillmote")).isEmpty())
                m_faults << QStringLiteral("a conflict copy is left beside %1").arg(path);
        }
        // Taken once decoded is complete, since a growing vector may move its elements. The
        // pointers in holders also lead into these notes.
        const StoreFile& first = decoded.front();
        if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE")) {
            for (const NoteData& note : first.notes) {
                QString versions;
                for (const auto& [c, n] : note.history->versions)
                    versions += c.right(1) + u':' + QString::number(n) + u' ';
                qInfo("final %s = %s [%s]", qPrintable(note.id.toString().right(9)),
                      qPrintable(note.text), qPrintable(versions));
            }
            for (const Tombstone& stone : first.tombstones) {
                QString versions;
                for (const auto& [c, n] : stone.versions)
                    versions += c.right(1) + u':' + QString::number(n) + u' ';
                qInfo("deleted %s [%s]", qPrintable(stone.id.toString().right(9)),
                      qPrintable(versions));
            }
        }
        for (const StoreFile& file : decoded) {
            if (!storemerge::sameState({file.notes, file.tombstones},
                                       {first.notes, first.tombstones})) {
                m_faults << QStringLiteral("the folders hold different notes");
                if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE")) {
                    for (const NoteData& note : file.notes)
                        qInfo("other %s = %s", qPrintable(note.id.toString().right(9)),
                              qPrintable(note.text));
                }
            }
        }
        for (const auto& computer : m_computers) {
            QStringList shown;
            for (const NoteData& note : computer->board.notes)
                shown << note.id.toString() + note.text;
            QStringList stored;
            for (const NoteData& note : first.notes)
                stored << note.id.toString() + note.text;
            // The order of notes may differ, but a doubled note must not pass, so the lists are
            // sorted and not turned into sets.
            shown.sort();
            stored.sort();
            if (shown != stored) {
                m_faults
                    << QStringLiteral("%1 shows other notes than the file").arg(computer->name);
                if (qEnvironmentVariableIsSet("QUILLMOTE_MODEL_TRACE"))
                    qInfo("shown: %s", qPrintable(shown.join(u" | ")));
            }
        }
        // Every word typed is kept, unless a note holding it was deleted.
        QHash<QString, QList<const NoteData*>> holders;
        for (const NoteData& note : first.notes) {
            // A word standing twice in one note enters that note twice, so the rule on doubled
            // words sees it as well.
            for (const QString& w : note.text.split(u' ', Qt::SkipEmptyParts))
                holders[w] << &note;
        }
        for (auto it = m_typedBy.cbegin(); it != m_typedBy.cend(); ++it) {
            if (!holders.contains(it.key()) && !m_deletedWords.contains(it.key()))
                m_faults << QStringLiteral("%1 typed on %2 is lost").arg(it.key(), it.value());
        }
        // A word in two notes: only where two computers typed into that note.
        for (auto it = holders.cbegin(); it != holders.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            // Gathered from all notes holding the word. If c0 typed w1 and c1 typed w2, the notes
            // "w1" and "w1 w2" give two typists and pass; had c0 typed both, w1 would be reported.
            QSet<QString> typists;
            for (const NoteData* note : it.value()) {
                for (const QString& w : note->text.split(u' ', Qt::SkipEmptyParts))
                    typists.insert(m_typedBy.value(w));
            }
            if (typists.size() < 2)
                m_faults << QStringLiteral("%1 is doubled though only %2 typed there")
                                .arg(it.key(),
                                     QStringList(typists.begin(), typists.end()).join(u','));
        }
        // A deleted note is back only with words its deleter had not seen.
        for (const Deletion& deletion : m_deletions) {
            for (const NoteData& note : first.notes) {
                if (note.id != deletion.id)
                    continue;
                // If the deleter saw w1 and w2, a returned "w1 w2" is a fault and "w1 w5" is not.
                // A note that returns without words is a fault too.
                bool newWords = false;
                for (const QString& w : note.text.split(u' ', Qt::SkipEmptyParts))
                    newWords = newWords || !deletion.seen.contains(w);
                if (!newWords)
                    m_faults << QStringLiteral("note %1 came back after its deletion")
                                    .arg(note.id.toString());
            }
        }
    }

    // Several computers may delete the same note; each deletion has its own entry and is checked
    // against what that computer saw.
    struct Deletion
    {
        QUuid id;
        QSet<QString> seen;
    };

    Choices& m_choices;
    Topology m_topology;
    // In memory where the system has it: thousands of schedules sync their
    // files thousands of times.
    QTemporaryDir m_dir{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                            ? QStringLiteral("/dev/shm/quillmote-model-XXXXXX")
                            : QDir::tempPath() + QStringLiteral("/quillmote-model-XXXXXX")};
    QStringList m_folders;
    std::vector<Seen> m_seen;
    int m_sequence = 0;
    // Declared after m_dir, so the sessions are gone before the temporary folder is removed.
    std::vector<std::unique_ptr<Computer>> m_computers;
    QHash<QString, QString> m_typedBy;
    // A word in here is not reported as lost, even when its note lives on.
    QSet<QString> m_deletedWords;
    std::vector<Deletion> m_deletions;
    QStringList m_faults;
    int m_words = 0;
    int m_notesMade = 0;
    int m_conflicts = 0;
    int m_writes = 0;
};

} // namespace

Outcome run(std::uint64_t seed, Topology topology, int computers, int steps)
{
    // Must outlive the model, which keeps only a reference to it.
    Choices choices(seed);
    Model model(choices, topology, computers);
    return model.run(steps);
}

// The first byte picks the topology, the second the number of computers, and the rest are the
// choices. A second byte of 5 gives 2 + 1 = 3 computers, while a shared folder has two whatever it
// says.
Outcome runBytes(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return {};
    const Topology topology = Topology(data[0] % 3);
    const int computers = topology == Topology::SharedFolder ? 2 : 2 + data[1] % 2;
    Choices choices(data + 2, size - 2);
    Model model(choices, topology, computers);
    // An upper bound: a step takes at least two bytes, one for the computer and one for the
    // action, so 100 bytes of choices end after at most 50 steps.
    return model.run(200);
}

} // namespace syncmodel
