/*
 * Ties one note's record to its window and hands most calls on to four parts: placement, view,
 * content and commands. The parts are given this object and, as friends, work on the same m_data,
 * m_window, m_textView and m_header, so a change to one of these is seen by the others at once.
 * What is decided here is the start-up order, the presentation for a reminder and the folding. A
 * toggle passes the debounce in toggleCollapse() and then setCollapsed(), which computes the new
 * frame, updates the record, moves the focus, swaps the views and sets the frame last.
 */
#include "notecontroller.h"

#include "headerview.h"
#include "notecommands.h"
#include "notecontent.h"
#include "noteplacement.h"
#include "notetextedit.h"
#include "noteview.h"
#include "notewindow.h"
#include "passthroughlabel.h"
#include "placement.h"
#include "spellhighlighter.h"

#include <QAccessible>
#include <QApplication>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using namespace std::chrono_literals;

// Counted from the last accepted toggle, the limit included: a toggle after exactly 400 ms is
// still dropped.
constexpr auto collapseDebounce = 400ms;

// One clock serves all notes.
NoteController::Clock s_clock = [] { return std::chrono::steady_clock::now(); };

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Whole pixels for a widget's size limits, within 1 … QWIDGETSIZE_MAX. A side that is NaN or
// infinite becomes 1 before the clamp, because a NaN would pass through it and cannot be converted
// to int. Fractions are cut off: 209.7 gives 209.
QSize toLimit(const QSizeF& size)
{
    const auto side = [](double v) {
        return static_cast<int>(std::clamp(finiteOr(v, 1), 1.0, double(QWIDGETSIZE_MAX)));
    };
    return {side(size.width()), side(size.height())};
}

} // namespace

NoteData NoteController::asSaved(const NoteData& data)
{
    return NoteContent::asSaved(data);
}

void NoteController::setAnimationsEnabled(bool enabled)
{
    NotePlacement::setAnimationsEnabled(enabled);
}

void NoteController::setClock(Clock clock)
{
    // An empty function brings back the steady clock, so s_clock can be called without a test.
    s_clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

NoteController::NoteController(const NoteData& data, NoteHost* app)
    : m_data(data)
    , m_app(app)
    , m_placement(std::make_unique<NotePlacement>(*this))
    , m_view(std::make_unique<NoteView>(*this))
    , m_content(std::make_unique<NoteContent>(*this))
    , m_commands(std::make_unique<NoteCommands>(*this))
{
    // NaN needs its own case, since std::max(NaN, minW) returns NaN. A stored width of 150 or NaN
    // gives 210, and 300 stays 300.
    const double w = std::isnan(m_data.w) ? minW : std::max(m_data.w, minW);
    // The window comes first: load() already uses the text view and the window's pixel ratio.
    m_view->buildWindow(QRectF(m_data.x, m_data.y, w, m_data.h));
    m_content->load();
    // After the content: loading it is not checked word by word as it goes in.
    startSpellChecking();
    applyTranslucency();
    m_view->applyTextLock();
    m_placement->applyStays();
    m_view->updateSizeLabel();
    // After load(), because folding takes the title from the document's first line. The record
    // already says collapsed here, so setCollapsed() sees the note as folded before and after.
    if (m_data.collapsed == true)
        setCollapsed(true, false);
    if (m_data.reminder)
        m_view->updateBell();
    // What a screen reader reads must exist before it asks.
    if (QAccessible::isActive())
        ensureControls();
}

void NoteController::startSpellChecking()
{
    // Without a host, after the host is gone (m_app is a QPointer and turns null) or while it has
    // no speller, this does nothing.
    if (Speller* speller = m_app ? m_app->speller() : nullptr)
        static_cast<NoteTextEdit*>(m_textView)->startSpellChecking(speller);
}

NoteController::~NoteController()
{
    // This body runs before the members are destroyed, so the window and its child widgets go
    // while the four parts still exist. The pointer is a plain one: nobody else may delete the
    // window.
    delete m_window;
}

QWidget* NoteController::window() const
{
    return m_window;
}

QTextEdit* NoteController::textView() const
{
    return m_textView;
}

// --- content ----------------------------------------------------------------

NoteData NoteController::snapshot() const
{
    // Use this rather than data() for saving: typing refreshes only the plain text in m_data,
    // while its rich text stays as it was last loaded or replaced.
    return m_content->snapshot();
}

std::size_t NoteController::pendingSnapshotBytes() const
{
    return m_content->pendingSnapshotBytes();
}

QString NoteController::firstLine() const
{
    return m_content->firstLine();
}

std::optional<QDateTime> NoteController::textChangedAt() const
{
    return m_content->textChangedAt();
}

// The id is not taken over; changeId() does that. When the folding differs, this comes back into
// setCollapsed() without animation.
void NoteController::replaceData(const NoteData& data)
{
    m_content->replaceData(data);
}

int NoteController::rtfdSerializations() const
{
    return m_content->serializations();
}

// --- the window and its top bar -------------------------------------------

void NoteController::ensureControls()
{
    m_view->ensureControls();
}

bool NoteController::hasControls() const
{
    return m_view->hasControls();
}

QLabel* NoteController::sizeLabel()
{
    ensureControls();
    return m_view->sizeLabel();
}

// Makes the controls if there are none yet. setCollapsed() asks m_view directly instead and gets
// null in that case, so folding does not create them needlessly.
PassthroughLabel* NoteController::titleLabel()
{
    ensureControls();
    return m_view->titleLabel();
}

QWidget* NoteController::buttonRow()
{
    ensureControls();
    return m_view->row();
}

QLabel* NoteController::bell() const
{
    return m_view->bell();
}

bool NoteController::isMarking() const
{
    return m_view->isMarking();
}

void NoteController::applyColor()
{
    m_view->applyColor();
}

void NoteController::applyTranslucency()
{
    m_view->applyTranslucency();
}

void NoteController::presentForReminder()
{
    // Goes through the ordinary unfolding, so the record says unfolded afterwards too.
    if (isCollapsed())
        setCollapsed(false, true);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_view->startMarking();
}

// --- commands ---------------------------------------------------------------

void NoteController::showColorMenu()
{
    m_commands->showColorMenu();
}

void NoteController::pickColor(qint64 index)
{
    m_commands->pickColor(index);
}

void NoteController::toggleTranslucent()
{
    m_commands->toggleTranslucent();
}

void NoteController::showFontMenu()
{
    m_commands->showFontMenu();
}

void NoteController::pickFont(const QString& family)
{
    m_commands->pickFont(family);
}

void NoteController::fontBigger()
{
    m_commands->fontBigger();
}

void NoteController::fontSmaller()
{
    m_commands->fontSmaller();
}

void NoteController::showMoreMenu()
{
    m_commands->showMoreMenu();
}

void NoteController::exportNote()
{
    m_commands->exportNote();
}

void NoteController::deleteNote()
{
    m_commands->deleteNote();
}

void NoteController::setReminder(const std::optional<Reminder>& reminder)
{
    m_commands->setReminder(reminder);
}

void NoteController::showReminderWindow()
{
    m_commands->showReminderWindow();
}

void NoteController::toggleLevel(WindowLevel level)
{
    m_commands->toggleLevel(level);
}

void NoteController::toggleAllWorkspaces()
{
    m_commands->toggleAllWorkspaces();
}

void NoteController::toggleTextLocked()
{
    m_commands->toggleTextLocked();
}

// --- placement --------------------------------------------------------------

void NoteController::applyDefaults(const StayDefaults& defaults)
{
    m_placement->applyDefaults(defaults);
}

WindowLevel NoteController::windowLevel() const
{
    return m_placement->windowLevel();
}

bool NoteController::onAllWorkspaces() const
{
    return m_placement->onAllWorkspaces();
}

void NoteController::bringUp()
{
    m_placement->bringUp();
}

void NoteController::settleBelow()
{
    m_placement->settleBelow();
}

void NoteController::applyTaskbarPresence(bool showInTaskbar)
{
    m_placement->applyTaskbarPresence(showInTaskbar);
}

QRectF NoteController::shownFrame(const NoteData& data)
{
    return NotePlacement::shownFrame(data);
}

QRectF NoteController::frame() const
{
    return m_placement->frame();
}

void NoteController::moveTo(const QRectF& designFrame)
{
    m_placement->moveTo(designFrame);
}

void NoteController::snap(bool magnet)
{
    m_placement->snap(magnet);
}

void NoteController::ensureOnScreen()
{
    m_placement->ensureOnScreen();
}

void NoteController::showWholeOnScreen()
{
    m_placement->showWholeOnScreen();
}

// --- collapse -----------------------------------------------------------------

bool NoteController::isCollapsed() const
{
    // The field is optional: a record that says nothing about folding counts as unfolded.
    return m_data.collapsed == true;
}

void NoteController::setCollapsed(bool collapsed, bool animate)
{
    m_placement->finishPresentation();
    placement::CollapseInput input;
    input.frame = frame();
    input.collapse = collapsed;
    // Read before m_data.collapsed is overwritten below; later it would only repeat the new state.
    input.wasCollapsed = isCollapsed();
    input.expandedHeight = m_data.expandedHeight;
    const placement::CollapseResult result = placement::collapseFrame(input);

    // Kept in the record and passed in again at the next call, so the height to unfold to outlasts
    // the folded state.
    m_data.expandedHeight = result.expandedHeight;
    // The limits change before the frame does, since a widget's size is held within its minimum
    // and maximum and the old limits could refuse the new height.
    m_window->setSizeLimits(toLimit(result.minSize), toLimit(result.maxSize));
    PassthroughLabel* title = m_view->titleLabel();
    if (collapsed && title)
        title->setFullText(firstLine());
    m_data.collapsed = collapsed;
    m_window->setFolded(collapsed);
    // Taken once, before anything is hidden, and used again after the views have changed. It is
    // false when no widget of the application has the focus.
    const bool focusInside = m_window->isAncestorOf(QApplication::focusWidget());
    // The focus lands once on More, before anything is hidden, rather than
    // passing through each control that hides after it.
    if (collapsed && focusInside) {
        ensureControls();
        m_view->moreButton()->setFocus(Qt::OtherFocusReason);
    }

    m_textView->setVisible(!collapsed);
    // With controls, the button row and the title take turns being visible. Without them there is
    // nothing to hide, and a repaint of the bar shows the new state.
    if (QWidget* row = m_view->row()) {
        row->setVisible(!collapsed);
        m_view->titleLabel()->setVisible(collapsed);
    } else {
        m_header->update();
    }

    // Unfolded from the top bar, the keyboard is back in the text.
    if (!collapsed && focusInside && m_header->isAncestorOf(QApplication::focusWidget()))
        m_textView->setFocus(Qt::OtherFocusReason);

    m_placement->setProgramFrame(result.frame, animate);
    m_placement->syncFrame();
}

void NoteController::toggleCollapse()
{
    const auto now = s_clock();
    // A dropped toggle does not restart the wait: of toggles at 0, 300 and 500 ms the second is
    // dropped and the third runs, being 500 ms after the first. Direct calls of setCollapsed()
    // neither wait nor count.
    if (m_lastCollapseToggle && now - *m_lastCollapseToggle <= collapseDebounce)
        return;
    m_lastCollapseToggle = s_clock();
    setCollapsed(!isCollapsed(), true);
}

void NoteController::toggleCollapseAction()
{
    toggleCollapse();
}
