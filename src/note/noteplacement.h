// Where a note's window is: its frame against the record, snapping after the
// user moves it, keeping it on a screen, its level and its workspaces.
#pragma once

#include "notecontroller.h"

#include <QList>
#include <QRect>
#include <QRectF>

#include <optional>

class QTimer;
class QVariantAnimation;

class NotePlacement final
{
    Q_DISABLE_COPY_MOVE(NotePlacement)
public:
    // Makes the snap timer and the motion, children of the note.
    explicit NotePlacement(NoteController& note);

    static void setAnimationsEnabled(bool enabled);
    [[nodiscard]] static QRect qtRectFor(const QRectF& designFrame);
    [[nodiscard]] static QRectF shownFrame(const NoteData& data);
    [[nodiscard]] QRectF frame() const;
    // The window's geometry, or where a running motion ends.
    [[nodiscard]] QRect shownGeometry() const;

    void setFrame(const QRectF& designFrame, bool animate);
    // A frame the program gives the window: its notifications are not a move.
    void setProgramFrame(const QRectF& designFrame, bool animate);
    void finishPresentation();
    void setOwnGeometry(const QRect& geometry);
    void userInteractionStarted();
    void syncFrame();
    void moveTo(const QRectF& designFrame);
    void snap(bool magnet);
    void ensureOnScreen();
    void showWholeOnScreen();

    void windowDidMove();
    void windowDidResize();
    void windowDidEndLiveResize();
    void windowShouldZoom();

    void applyDefaults(const NoteController::StayDefaults& defaults);
    [[nodiscard]] WindowLevel windowLevel() const;
    [[nodiscard]] bool onAllWorkspaces() const;
    void applyStays();
    void bringUp();
    void settleBelow();
    void applyWorkspaceHint();
    void applyTaskbarPresence(bool showInTaskbar);

private:
    void restartSnapTimer();
    void snapTimerFired();
    [[nodiscard]] QTimer* snapTimer();
    [[nodiscard]] QVariantAnimation* animation();
    [[nodiscard]] bool isOwnGeometry() const;
    void setWindowFlagsKeepingState(Qt::WindowFlags flags);

    NoteController& m_note;
    NoteController::StayDefaults m_defaults;
    bool m_broughtUp = false; // kept below, but up for now
    QTimer* m_snapTimer = nullptr;
    QVariantAnimation* m_animation = nullptr;
    std::optional<QRect> m_presentationTarget;
    // Geometries the program itself set since the user last moved or resized
    // the window (the frames of a motion included). The window system reports
    // them late, after the change is over; such a report is not a user's move.
    QList<QRect> m_ownGeometries;
    // Where showWholeOnScreen() put the window instead of the record's frame.
    std::optional<QRect> m_shownInstead;
    bool m_isSnapping = false;
};
