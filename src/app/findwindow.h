// The small "Find in Notes" window: a field and, as one types, the notes that
// hold every typed word, best first, each with its colour, its first line and
// the line of the first match with the words in bold. Return or a click shows
// the chosen note with the match selected; Escape closes the window. When
// nothing matches, a line says so.
#pragma once

#include "notesearch.h"

#include <QHash>
#include <QIcon>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QRect;
class QSize;

class FindWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindWindow)
public:
    // At most this many rows are shown.
    static constexpr int maxRows = 20;

    struct Source
    {
        QUuid id;
        QString text;
        qint64 colorIndex = 0;
        std::optional<QDateTime> changed;
    };
    // The notes as they are now, unsaved edits included, in list order.
    using Provider = std::function<std::vector<Source>()>;
    using Reveal = std::function<void(const QUuid& note, int start, int length)>;

    FindWindow(Provider notes, Reveal reveal, QWidget* parent = nullptr);

    // Shows the window in front with text in the field (all of it selected).
    void present(const QString& text);
    // Shows the note of a row (the first when row is out of range) and closes.
    void activate(int row);
    // Runs the search for the field's text now.
    void refresh();

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QListWidget* results() const { return m_results; }
    // "No notes contain …", shown while a search finds nothing.
    [[nodiscard]] QLabel* noMatches() const { return m_noMatches; }

    // Where a window of the given size (its frame included) opens on a screen
    // whose free area is `available`: centred across, a little above the middle,
    // shrunk and moved as needed to lie wholly on it.
    [[nodiscard]] static QRect placement(const QSize& size, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Cached
    {
        QString text;
        notesearch::Folded folded;
    };

    Provider m_notes;
    Reveal m_reveal;
    QLineEdit* m_field = nullptr;
    QListWidget* m_results = nullptr;
    QLabel* m_noMatches = nullptr;
    // Folded texts by note, made again only when a note's text changed.
    QHash<QUuid, Cached> m_cache;
    // The hits behind the rows: note and its first match.
    std::vector<std::tuple<QUuid, int, int>> m_rows;
    QHash<qint64, QIcon> m_swatches;
};
