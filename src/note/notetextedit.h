// The note's text view: rich text that also takes pictures pasted or dropped
// into it, kept as attachments with their original bytes. Copies and drags carry
// the selection as flat RTFD (for notes: attachments keep their bytes and names)
// and as RTF with embedded pictures (for other programs) beside the plain text.
#pragma once

#include <QTextEdit>

class NoteTextEdit final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteTextEdit)
public:
    // Our own clipboard format: the flat RTFD of the copied fragment.
    static constexpr auto rtfdMimeType = "application/x-quillmote-rtfd";

    explicit NoteTextEdit(QWidget* parent = nullptr);

protected:
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts a whole document at the cursor, in place of the selection.
    void insertDocument(const QTextDocument& incoming);
};
