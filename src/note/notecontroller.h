// One note: its window, its views and its record.
#pragma once

#include "notedata.h"
#include "notehost.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class QTextEdit;
class QWidget;

class NoteController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteController)
public:
    // Builds the window from the record without showing it.
    NoteController(const NoteData& data, NoteHost* app);
    ~NoteController() override;

    [[nodiscard]] QWidget* window() const;
    [[nodiscard]] QTextEdit* textView() const;
    [[nodiscard]] const NoteData& data() const { return m_data; }

    // The record with fresh text and rich text, for saving.
    [[nodiscard]] NoteData snapshot() const;
    [[nodiscard]] QString firstLine() const;

    void applyLevel(bool onTop);
    // showInDock false: the window skips the taskbar and the task switcher.
    void applyTaskbarPresence(bool showInTaskbar);

    void setCollapsed(bool collapsed, bool animate);
    [[nodiscard]] bool isCollapsed() const;
    void toggleCollapse();

    void snap(bool magnet);
    void moveTo(const QRectF& designFrame);
    void ensureOnScreen();
    // The window's frame in design coordinates.
    [[nodiscard]] QRectF frame() const;

private:
    NoteData m_data;
    QPointer<NoteHost> m_app;
    // The rest is the note module's business.
};
