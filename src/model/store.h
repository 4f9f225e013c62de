// Where the notes are kept, and moving the whole list between memory and
// "notes.json". Never reports a failure: see load() and save().
#pragma once

#include "notedata.h"

#include <QString>

#include <vector>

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
    [[nodiscard]] QString folder() const;
    [[nodiscard]] bool usingICloud() const { return m_usingICloud; }
    // Shown in the storage line: the cloud folder's name ("Nextcloud", ...).
    [[nodiscard]] QString cloudDisplayName() const { return m_cloudDisplayName; }

    // The notes in file order; empty when there is no readable file. An
    // undecodable file is first copied byte for byte to "notes-backup-<seconds>.json".
    [[nodiscard]] std::vector<NoteData> load() const;
    // Replaces the file atomically, under the lock; a failure leaves the old file whole.
    void save(const std::vector<NoteData>& notes) const;

private:
    QString m_fileURL;
    bool m_usingICloud = false;
    QString m_cloudDisplayName;
};
