// The note's text view: rich text that also takes pictures pasted or dropped
// into it, kept as attachments with their original bytes. Copies and drags carry
// the selection as flat RTFD (for notes: attachments keep their bytes and names)
// and as RTF with embedded pictures (for other programs) beside the plain text.
#pragma once

#include <QPointer>
#include <QTextEdit>

class QMenu;
class SpellHighlighter;
class QScrollBar;
class Speller;

class NoteTextEdit final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteTextEdit)
public:
    // Our own clipboard format: the flat RTFD of the copied fragment.
    static constexpr auto rtfdMimeType = "application/x-quillmote-rtfd";

    explicit NoteTextEdit(QWidget* parent = nullptr);

    // Marks misspelt words as speller finds them, if it has a dictionary and is
    // on; nothing otherwise, or when already marking.
    void startSpellChecking(Speller* speller);
    [[nodiscard]] SpellHighlighter* spellHighlighter() const { return m_spelling; }
    // The scroll bar shown over the text's right margin while the text is longer
    // than the view, null until the text first is. Qt's own, hidden, keeps the
    // position.
    [[nodiscard]] QScrollBar* scroller() const { return m_scroller; }
    // The right-click menu at pos (viewport coordinates): for a misspelt word,
    // up to five suggestions, "Add to Dictionary" and "Ignore Spelling", then
    // the usual edit items. The caller owns it.
    [[nodiscard]] QMenu* createContextMenu(QPoint pos);
    // Qt's text layout cannot place a line lower than its fixed-point limit of
    // about 8.4 million pixels: past it, it loops for good. A note that may grow
    // that tall (incoming: characters about to be added) is laid out in pages
    // lower than the limit, where Qt starts a new page instead.
    void keepLayoutBounded(qsizetype incoming = 0);
    static constexpr qreal boundedPageHeight = 4'000'000;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    // List keys: Tab and Shift+Tab change an item's level, Return in an empty
    // item ends the list, "- " and "1. " start one.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // A click on a checklist item's box ticks or clears it.
    void mousePressEvent(QMouseEvent* event) override;
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Inserts a whole document at the cursor, in place of the selection.
    void insertDocument(const QTextDocument& incoming);
    // The checklist item whose box is at pos (viewport coordinates), if any.
    [[nodiscard]] QTextBlock checkBoxAt(const QPoint& pos) const;

    void followScrollRange();
    void placeScroller();

    QScrollBar* m_scroller = nullptr;
    QPointer<SpellHighlighter> m_spelling;
};
