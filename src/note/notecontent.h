// What a note holds: the document loaded from the record, the record made
// from the document again (cached while unchanged), and a record changed
// elsewhere taken in without losing the user's place.
#pragma once

#include "notedata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>

class NoteController;

class NoteContent final
{
    Q_DISABLE_COPY_MOVE(NoteContent)
public:
    explicit NoteContent(NoteController& note);

    [[nodiscard]] static NoteData asSaved(const NoteData& data);
    // Fills the text view from the record and follows its changes.
    void load();
    void replaceData(const NoteData& data);
    [[nodiscard]] NoteData snapshot() const;
    [[nodiscard]] std::size_t pendingSnapshotBytes() const;
    [[nodiscard]] QString firstLine() const;
    [[nodiscard]] std::optional<QDateTime> textChangedAt() const { return m_textChangedAt; }
    [[nodiscard]] int serializations() const { return m_serializations; }

private:
    void fillDocument();
    // Refills the document from the record, keeping the cursor, the selection
    // and the scroll position as far as the new text reaches.
    void refillKeepingPlace();
    void contentsChanged(int from, int added);
    void textDidChange();
    // The spelling marks are being redrawn: Qt reports that as a change.
    [[nodiscard]] bool isSpellMarking() const;
    void updateWindowTitle(const QString& plainText);

    NoteController& m_note;
    bool m_filling = false;
    std::optional<QDateTime> m_textChangedAt;

    // Snapshot cache, valid while the document has not changed since.
    mutable bool m_cacheValid = false;
    mutable QString m_cachedText;
    mutable std::optional<QByteArray> m_cachedRtfd;
    mutable int m_serializations = 0;
};
