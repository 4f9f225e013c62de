// The note's text view: rich text that also takes pictures pasted or dropped
// into it, kept as attachments with their original bytes.
#pragma once

#include <QTextEdit>

class NoteTextEdit final : public QTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteTextEdit)
public:
    explicit NoteTextEdit(QWidget* parent = nullptr);

protected:
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
