// Red wavy underlines under misspelt words. A syntax highlighter lays them over
// the text's layout only: they never become a format of the document, so saving,
// copying and exporting never see them. A long note is checked where it is
// visible first; the rest as it scrolls into view, or a little at a time while
// the user does nothing.
#pragma once

#include "speller.h"
#include "spellwords.h"

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTimer>

#include <optional>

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
    // Checks every paragraph now (tests and benchmarks).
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
    void scheduleVisible();
    void checkVisible();
    void checkWhileIdle();
    void check(const QTextBlock& block);
    void markAll();

    QPointer<QTextEdit> m_edit;
    QPointer<Speller> m_speller;
    QTextCharFormat m_format;
    QTimer m_visibleTimer;
    QTimer m_idleTimer;
    // The document positions on screen at the last look.
    int m_visibleFrom = 0;
    int m_visibleTo = -1;
    int m_forcedBlock = -1;
    bool m_marking = false;
};
