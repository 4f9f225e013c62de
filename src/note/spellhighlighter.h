// Red wavy underlines under misspelt words. A syntax highlighter lays them over
// the text's layout only: they never become a format of the document, so saving,
// copying and exporting never see them. Only paragraphs on screen carry marks:
// Qt lays out every paragraph after a marked one again, which in a note of
// megabytes costs more than the check itself. The rest of a long note is
// checked a little at a time while the user does nothing, and the answers are
// kept with each paragraph until it scrolls into view.
#pragma once

#include "speller.h"
#include "spellwords.h"

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>

#include <optional>
#include <vector>

class QTextEdit;

class SpellHighlighter final : public QSyntaxHighlighter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpellHighlighter)
public:
    static constexpr int idleDelayMs = 400;

    // Follows the speller's changes; a child of edit. Marks nothing until attached.
    SpellHighlighter(QTextEdit* edit, Speller* speller);
    // Starts marking edit's document.
    void attach();

    [[nodiscard]] Speller* speller() const { return m_speller; }
    // The misspelt word at a document position, in document positions.
    [[nodiscard]] std::optional<spellwords::Word> misspeltWordAt(int position) const;
    // Paragraphs not checked yet (outside the view, waiting for idle time).
    [[nodiscard]] bool hasUncheckedBlocks() const;
    // The misspelt words of a paragraph as far as checked, in block positions;
    // nothing for a paragraph not checked since it last changed.
    [[nodiscard]] std::vector<spellwords::Word> knownMisspeltWords(const QTextBlock& block) const;
    // Checks and marks every paragraph now (tests).
    void checkAll();
    // True while the marks are being laid over the text. Qt reports that as a
    // change of the document's contents, which it is not: nothing to save.
    [[nodiscard]] bool isMarking() const { return m_marking; }

protected:
    void highlightBlock(const QString& text) override;

private:
    enum BlockState
    {
        Unchecked = 1,
        Checked = 2,
    };

    void restart();
    void dropStaleMarks();
    void scheduleVisible();
    void checkVisible();
    void checkWhileIdle();
    void check(const QTextBlock& block);
    void markAll();
    [[nodiscard]] std::vector<spellwords::Word> misspeltWords(const QTextBlock& block) const;
    // The words found when the paragraph was last checked, while still current.
    [[nodiscard]] const std::vector<spellwords::Word>* remembered(const QTextBlock& block) const;
    const std::vector<spellwords::Word>& remember(const QTextBlock& block);

    QPointer<QTextEdit> m_edit;
    QPointer<Speller> m_speller;
    QTextCharFormat m_format;
    QTimer m_visibleTimer;
    QTimer m_idleTimer;
    // The document positions on screen at the last look.
    int m_visibleFrom = 0;
    int m_visibleTo = -1;
    int m_forcedBlock = -1;
    // Where the idle pass goes on after giving the event loop back.
    int m_idleResume = 0;
    // Counts the speller's changes: answers remembered before one are stale.
    quint64 m_generation = 0;
    // The speller changed: every mark is redone once the layout allows it.
    bool m_marksStale = false;
    bool m_marking = false;
};
