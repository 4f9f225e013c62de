// A note's window and its top bar: built from the record, the bar painted at
// rest until the note is first touched, its controls made then, the bell of a
// reminder and the mark of locked text.
#pragma once

#include <QRectF>
#include <QtGlobal>

class NoteController;
class QColor;
class PassthroughLabel;
class QLabel;
class QPainter;
class QTimer;
class QToolButton;
class QWidget;
class TextSizeLabel;

class NoteView final
{
    Q_DISABLE_COPY_MOVE(NoteView)
public:
    explicit NoteView(NoteController& note);

    // Makes the window, its top bar and its text view, given to the note.
    void buildWindow(const QRectF& designFrame);
    void ensureControls();
    [[nodiscard]] bool hasControls() const { return m_row != nullptr; }
    [[nodiscard]] TextSizeLabel* sizeLabel() const { return m_sizeLabel; }
    [[nodiscard]] PassthroughLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QWidget* row() const { return m_row; }
    [[nodiscard]] QToolButton* colorButton() const { return m_colorButton; }
    [[nodiscard]] QToolButton* fontButton() const { return m_fontButton; }
    [[nodiscard]] QToolButton* moreButton() const { return m_moreButton; }
    [[nodiscard]] QLabel* bell() const { return m_bell; }
    [[nodiscard]] bool isMarking() const { return m_markStepsLeft > 0; }

    // Colour and opacity from the record.
    void applyColor();
    void applyHeaderColor();
    void setHeaderShade(const QColor& shade);
    void applyTranslucency();
    void applyTextLock();
    void updateSizeLabel();
    void updateBell();
    // A short flash of the top bar.
    void startMarking();

private:
    void makeHeader();
    void makeTextView();
    void connectWindow();
    [[nodiscard]] static QToolButton* iconButton(QWidget* parent, int icon, const QString& name,
                                                 const QString& description);
    void makeControls();
    void placeControls();
    void paintRestingControls(QPainter& painter) const;
    void placeBell();
    void markStep();

    NoteController& m_note;
    TextSizeLabel* m_sizeLabel = nullptr;
    PassthroughLabel* m_titleLabel = nullptr;
    QWidget* m_row = nullptr;
    QToolButton* m_colorButton = nullptr;
    QToolButton* m_fontButton = nullptr;
    QToolButton* m_smallerButton = nullptr;
    QToolButton* m_largerButton = nullptr;
    QToolButton* m_moreButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QLabel* m_lockMark = nullptr;
    // Reminders: made only for a note that has one.
    QLabel* m_bell = nullptr;
    QTimer* m_markTimer = nullptr;
    int m_markStepsLeft = 0;
};
