// The scroll bar of a note's text: a slim handle in a darker shade of the
// note's colour over the note itself, with no groove or arrows drawn. Painted
// with opaque fills only: the desktop style's scroll bar blends translucent
// gradients, which with hundreds of notes on screen made painting them the
// largest part of showing the notes.
#pragma once

#include <QScrollBar>

class NoteScrollBar final : public QScrollBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteScrollBar)
public:
    explicit NoteScrollBar(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
