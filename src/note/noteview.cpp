#include "noteview.h"

#include "headerview.h"
#include "notecontroller.h"
#include "noteicons.h"
#include "noteplacement.h"
#include "notetextedit.h"
#include "notetitle.h"
#include "notewindow.h"
#include "palette.h"
#include "passthroughlabel.h"
#include "spellhighlighter.h"
#include "textsizelabel.h"
#include "topbar.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using namespace Qt::StringLiterals;

QColor black(double alpha)
{
    QColor c(Qt::black);
    c.setAlphaF(float(alpha));
    return c;
}

QFont makeBarFont(QFont::Weight weight)
{
    // Sizes in the top bar are in the same units as its 30-pixel height.
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(12);
    f.setWeight(weight);
    return f;
}

// Resolved once for all notes: a start-up builds hundreds of top bars.
const QFont& barFont(QFont::Weight weight)
{
    // Both fonts are made on the first call and kept, so a later change of the system font does
    // not reach them. A weight other than DemiBold gets the medium font.
    static const QFont medium = makeBarFont(QFont::Medium);
    static const QFont demiBold = makeBarFont(QFont::DemiBold);
    return weight == QFont::DemiBold ? demiBold : medium;
}

// The labels of the top bar: black, softened.
QPalette sizeLabelPalette(QPalette palette)
{
    // Shared by the real label and paintRestingControls(), so that the text looks the same before
    // and after the swap. titlePalette() serves the title in the same way.
    palette.setColor(QPalette::WindowText, black(0.65));
    return palette;
}

QPalette titlePalette(QPalette palette)
{
    palette.setColor(QPalette::WindowText, black(0.75));
    return palette;
}

// Texts that every note gives its widgets, kept once: hundreds of notes
// holding each their own copy of the same words add up.
QString shared(const QString& text)
{
    static QSet<QString> texts;
    return *texts.insert(text);
}

// The title's text is 12 from the bar's edge in all.
constexpr int titleIndent = 4;

} // namespace

// Only keeps the reference. Nothing exists on screen until buildWindow(), which stores the window,
// the bar and the text view in the controller, not here.
NoteView::NoteView(NoteController& note)
    : m_note(note)
{}

// The icon arrives as an int and is cast back to noteicons::Icon, so callers must pass a value of
// that enum. The button belongs to parent, and its name serves as both tooltip and accessible
// name, since the button shows no text.
QToolButton* NoteView::iconButton(QWidget* parent, int icon, const QString& name,
                                  const QString& description)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(topbar::buttonSide, topbar::buttonSide);
    button->setIconSize(QSize(noteicons::iconSize, noteicons::iconSize));
    button->setIcon(noteicons::icon(static_cast<noteicons::Icon>(icon)));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAccessibleDescription(description);
    // Reached with Tab and pressed with Space; a click leaves the keyboard focus
    // (and the selection) in the text.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void NoteView::buildWindow(const QRectF& designFrame)
{
    auto* window = new NoteWindow;
    m_note.m_window = window;
    window->setSizeLimits(QSize(int(NoteController::minW), int(NoteController::minH)),
                          QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Notes are always light: black text on the note's colour, whatever the
    // desktop's theme.
    QPalette palette = window->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    // Coloured before the bar and the content exist, so that the palette is
    // not handed down to every child once more.
    palette.setColor(QPalette::Window, Palette::color(m_note.m_data.colorIndex));
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    makeHeader();
    // The buttons and labels are painted until the note is first touched.
    m_note.m_header->paintResting = [this](QPainter& painter) { paintRestingControls(painter); };

    makeTextView();
    window->setParts(m_note.m_header, m_note.m_textView);

    connectWindow();
    m_note.m_placement->setOwnGeometry(NotePlacement::qtRectFor(designFrame));
}

void NoteView::makeHeader()
{
    auto* header = new HeaderView(m_note.m_window);
    m_note.m_header = header;
    header->setFixedHeight(int(NoteController::headerH));
    applyHeaderColor();
    QPointer<NoteController> self(&m_note);
    header->onDoubleClick = [self] {
        if (self)
            self->toggleCollapse();
    };
    header->onDragStarted = [self] {
        if (self)
            self->m_placement->userInteractionStarted();
    };
    header->onContextMenu = [self](QPoint pos) {
        // Queued: the menu shown for it may outlive the note, and must not run
        // inside the top bar's event handler.
        if (self) {
            QMetaObject::invokeMethod(
                self,
                [self, pos] {
                    if (self->m_app)
                        self->m_app->showCommandMenu(pos);
                },
                Qt::QueuedConnection);
        }
    };
}

void NoteView::makeTextView()
{
    auto* textView = new NoteTextEdit(m_note.m_window);
    textView->setFrameShape(QFrame::NoFrame);
    textView->viewport()->setAutoFillBackground(false);
    textView->setAutoFillBackground(false);
    textView->setAcceptRichText(true);
    textView->setUndoRedoEnabled(true);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_note.m_textView = textView;
    // Tab leaves the text for the top bar's buttons, in their order, and comes
    // back round to the text.
    textView->setTabChangesFocus(true);
}

void NoteView::connectWindow()
{
    NoteWindow* window = m_note.m_window;
    NoteController* note = &m_note;
    // The More menu from the keyboard, wherever the focus is in the note; from
    // the event loop, as from its button.
    window->setMenuKey(NoteController::moreMenuKey());
    window->onMenuKey = [note] {
        QMetaObject::invokeMethod(note, &NoteController::showMoreMenu, Qt::QueuedConnection);
    };

    window->raiseGrips();

    window->onTouched = [note] { note->ensureControls(); };
    window->onAboutToMap = [note] { note->m_placement->applyWorkspaceHint(); };
    window->onMoved = [note] { note->m_placement->windowDidMove(); };
    window->onResized = [note] { note->m_placement->windowDidResize(); };
    window->onLiveResizeEnded = [note] { note->m_placement->windowDidEndLiveResize(); };
    window->onInteractionStarted = [note] { note->m_placement->userInteractionStarted(); };
    window->onZoomRequested = [note] { note->m_placement->windowShouldZoom(); };
}

// Makes the widgets but neither places nor shows them; ensureControls() does that. Colour, font
// and size controls are children of m_row, so a single setVisible() hides them all when the note
// is folded. More, Delete, the lock and the title are children of the bar itself and do not depend
// on the row.
void NoteView::makeControls()
{
    using noteicons::Icon;
    HeaderView* header = m_note.m_header;
    m_row = new QWidget(header);
    m_colorButton = iconButton(m_row, int(Icon::Palette), NoteController::tr("Color"),
                               NoteController::tr("Choose the note's color."));
    m_fontButton = iconButton(m_row, int(Icon::TextFormat), NoteController::tr("Font (whole note)"),
                              NoteController::tr("Choose the font of the whole note."));
    m_smallerButton =
        iconButton(m_row, int(Icon::Minus), NoteController::tr("Smaller text"),
                   NoteController::tr("Make the whole note's text one step smaller."));
    m_sizeLabel = new TextSizeLabel(m_row);
    m_sizeLabel->setAccessibleName(NoteController::tr("Text size"));
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    m_sizeLabel->setFont(barFont(QFont::Medium));
    m_sizeLabel->setPalette(sizeLabelPalette(m_sizeLabel->palette()));
    m_largerButton = iconButton(m_row, int(Icon::Plus), NoteController::tr("Larger text"),
                                NoteController::tr("Make the whole note's text one step larger."));
    m_moreButton = iconButton(
        header, int(Icon::More), NoteController::tr("More"),
        NoteController::tr("Text styles, fonts, colors, translucency, collapsing, where the window "
                           "stays, locking the text and export (%1).")
            .arg(NoteController::moreMenuKey().toString(QKeySequence::NativeText)));
    m_deleteButton =
        iconButton(header, int(Icon::Trash), NoteController::tr("Delete note"),
                   NoteController::tr("Delete this note; a note with text asks before it goes."));
    m_lockMark = new QLabel(header);
    m_lockMark->setPixmap(noteicons::icon(Icon::Lock).pixmap(noteicons::iconSize));
    m_lockMark->setAlignment(Qt::AlignCenter);
    m_lockMark->setAccessibleName(NoteController::tr("Text locked"));
    m_lockMark->setToolTip(
        NoteController::tr("The text is locked: it cannot be changed. Lock Text in the More "
                           "menu unlocks it."));
    m_lockMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = new PassthroughLabel(header);
    m_titleLabel->setFont(barFont(QFont::DemiBold));
    m_titleLabel->setPalette(titlePalette(m_titleLabel->palette()));
    // The same indent that paintRestingControls() applies to the painted title; change both
    // together or the title jumps at the first touch.
    m_titleLabel->setContentsMargins(titleIndent, 0, 0, 0);
}

void NoteView::ensureControls()
{
    if (m_row)
        return;
    makeControls();
    NoteController* note = &m_note;
    HeaderView* header = m_note.m_header;
    applyHeaderColor();
    // Named with the controls, which a screen reader's start makes for every
    // note: naming a widget makes its accessible object at once, hundreds of
    // them at a start that no screen reader reads.
    header->setAccessibleName(shared(NoteController::tr("Top bar")));
    m_note.m_textView->setAccessibleName(shared(NoteController::tr("Note text")));
    m_note.m_textView->setAccessibleDescription(shared(
        NoteController::tr(
            "The note's text. Tab moves to the buttons of the top bar; %1 opens the More menu.")
            .arg(NoteController::moreMenuKey().toString(QKeySequence::NativeText))));

    // After the text in the Tab order.
    QWidget* previous = m_note.m_textView;
    for (QWidget* button : {m_colorButton, m_fontButton, m_smallerButton, m_largerButton,
                            m_moreButton, m_deleteButton}) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The menus open from the event loop: a press through a screen reader's
    // action gets its answer first, not when the menu closes.
    QObject::connect(m_colorButton, &QToolButton::clicked, note, &NoteController::showColorMenu,
                     Qt::QueuedConnection);
    QObject::connect(m_fontButton, &QToolButton::clicked, note, &NoteController::showFontMenu,
                     Qt::QueuedConnection);
    QObject::connect(m_smallerButton, &QToolButton::clicked, note, &NoteController::fontSmaller);
    QObject::connect(m_largerButton, &QToolButton::clicked, note, &NoteController::fontBigger);
    QObject::connect(m_moreButton, &QToolButton::clicked, note, &NoteController::showMoreMenu,
                     Qt::QueuedConnection);
    // Queued: the deletion may destroy this window, button included.
    QObject::connect(m_deleteButton, &QToolButton::clicked, note, &NoteController::deleteNote,
                     Qt::QueuedConnection);

    header->paintResting = nullptr;
    header->onResized = [this] {
        placeControls();
        placeBell();
    };
    placeControls();
    updateSizeLabel();
    const bool collapsed = m_note.isCollapsed();
    if (collapsed)
        m_titleLabel->setFullText(m_note.firstLine());
    // Children made for a shown bar show only when told to.
    m_row->setVisible(!collapsed);
    m_titleLabel->setVisible(collapsed);
    m_moreButton->show();
    m_deleteButton->show();
    m_lockMark->setVisible(m_note.isTextLocked());
    header->update();
}

// Needs the controls to exist, so callers check m_row or m_lockMark first. It must run again after
// the lock or the bell changes, because both limit how far the title reaches.
void NoteView::placeControls()
{
    using namespace topbar;
    const HeaderView* header = m_note.m_header;
    const Places at = places(header->width(), header->height());
    m_row->setGeometry(at.row);
    // places() answers in the bar's coordinates, but the row's children are placed relative to the
    // row. With the row at x = 40, a button due at x = 64 in the bar is set to x = 24.
    const QPoint origin = at.row.topLeft();
    m_colorButton->setGeometry(at.parts[Color].translated(-origin));
    m_fontButton->setGeometry(at.parts[Font].translated(-origin));
    m_smallerButton->setGeometry(at.parts[Smaller].translated(-origin));
    m_sizeLabel->setGeometry(at.parts[SizeLabel].translated(-origin));
    m_largerButton->setGeometry(at.parts[Larger].translated(-origin));
    m_moreButton->setGeometry(at.parts[More]);
    m_deleteButton->setGeometry(at.parts[Delete]);
    m_lockMark->setGeometry(at.parts[Lock]);
    // QRect::right() is the last column inside the rectangle. With the lock at 200 the title ends
    // at 198, leaving one column free; with the bell at 180 it ends at 179, directly beside it.
    QRect title = at.title;
    if (m_note.isTextLocked())
        title.setRight(at.parts[Lock].left() - 2);
    // isVisibleTo() asks whether the bell would show if the bar did. isVisible() would be false
    // while the window is not yet shown, and the title would then run under the bell.
    if (m_bell && m_bell->isVisibleTo(header))
        title.setRight(std::min(title.right(), at.parts[Bell].left() - 1));
    m_titleLabel->setGeometry(title);
}

// Reads the record and the bar's size at each painting and stores nothing, so while the bar rests,
// update() on the header is enough to show a change.
void NoteView::paintRestingControls(QPainter& painter) const
{
    // Drawn as the controls draw themselves when the pointer is elsewhere, with
    // the style and palettes they would have.
    using namespace topbar;
    using noteicons::Icon;
    const HeaderView* header = m_note.m_header;
    const Places at = places(header->width(), header->height());
    QStyle* style = header->style();
    const auto drawButton = [&](Part part, Icon icon) {
        QStyleOptionToolButton option;
        // initFrom() copies the state and rectangle of the whole bar. Hover and focus are cleared,
        // or every button would look hovered when the pointer is anywhere on the bar, and the
        // rectangle is replaced by the button's own.
        option.initFrom(header);
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
        option.state |= QStyle::State_AutoRaise | QStyle::State_Raised;
        option.rect = at.parts[part];
        option.subControls = QStyle::SC_ToolButton;
        option.activeSubControls = QStyle::SC_None;
        option.features = QStyleOptionToolButton::None;
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        option.arrowType = Qt::NoArrow;
        option.icon = noteicons::icon(icon);
        option.iconSize = QSize(noteicons::iconSize, noteicons::iconSize);
        option.font = header->font();
        style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, header);
    };
    const bool collapsed = m_note.isCollapsed();
    if (!collapsed) {
        drawButton(Color, Icon::Palette);
        drawButton(Font, Icon::TextFormat);
        drawButton(Smaller, Icon::Minus);
        drawButton(Larger, Icon::Plus);
        painter.setFont(barFont(QFont::Medium));
        // The size is cut, not rounded: 13.7 is drawn as 13. Left-to-right is forced so that the
        // number does not depend on the direction of the interface.
        style->drawItemText(&painter, at.parts[SizeLabel],
                            Qt::AlignCenter | Qt::TextForceLeftToRight,
                            sizeLabelPalette(header->palette()), true,
                            notetitle::sizeLabelText(m_note.m_data.fontSize), QPalette::WindowText);
    }
    drawButton(More, Icon::More);
    drawButton(Delete, Icon::Trash);
    QRect titleRect = at.title;
    if (m_note.isTextLocked()) {
        const QRect lock = at.parts[Lock];
        const int side = noteicons::iconSize;
        // QRect::center() rounds down for an even width, which the - 1 makes up for. In a place
        // from 0 to 19 the centre is 9; a 12-pixel icon starts at 9 - 5 = 4 and ends at 15, with 4
        // free on either side.
        painter.drawPixmap(
            QRect(lock.center() - QPoint(side / 2 - 1, side / 2 - 1), QSize(side, side)),
            noteicons::icon(Icon::Lock).pixmap(side, painter.device()->devicePixelRatioF()));
        // The same limits for lock and bell as in placeControls(), so that a folded note's title
        // keeps its width when the label takes over.
        titleRect.setRight(lock.left() - 2);
    }
    if (collapsed) {
        const QFont& font = barFont(QFont::DemiBold);
        painter.setFont(font);
        if (m_bell && m_bell->isVisibleTo(header))
            titleRect.setRight(std::min(titleRect.right(), at.parts[Bell].left() - 1));
        const QString title =
            PassthroughLabel::elidedLine(m_note.firstLine(), QFontMetrics(font), titleRect.width());
        // The direction follows the title's own letters, not the interface. For a Hebrew or Arabic
        // title visualAlignment() turns AlignLeft into AlignRight, so the line starts at the right
        // edge.
        const Qt::LayoutDirection direction =
            title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int alignment =
            int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style->drawItemText(&painter, titleRect.adjusted(titleIndent, 0, 0, 0), alignment,
                            titlePalette(header->palette()), true, title, QPalette::WindowText);
    }
}

// Call it after the record's fontSize has changed: the label is given that value, and a resting
// bar reads it when it repaints.
void NoteView::updateSizeLabel()
{
    if (m_sizeLabel)
        m_sizeLabel->setSize(m_note.m_data.fontSize);
    else
        m_note.m_header->update();
}

// --- colour, opacity and the lock -----------------------------------------

void NoteView::applyColor()
{
    // Starts from the window's current palette and replaces one role, so that the black text and
    // transparent Base from buildWindow() stay.
    NoteWindow* window = m_note.m_window;
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, Palette::color(m_note.m_data.colorIndex));
    window->setPalette(windowPalette);
    applyHeaderColor();
}

void NoteView::applyHeaderColor()
{
    setHeaderShade(Palette::headerShade(Palette::color(m_note.m_data.colorIndex)));
}

void NoteView::setHeaderShade(const QColor& shade)
{
    HeaderView* header = m_note.m_header;
    header->setFill(shade);
    // The buttons shade their hover and press against the bar's colour: once
    // they exist, the bar's palette says it.
    if (m_row) {
        QPalette headerPalette = header->palette();
        headerPalette.setColor(QPalette::Window, shade);
        header->setPalette(headerPalette);
    }
}

void NoteView::applyTranslucency()
{
    NoteWindow* window = m_note.m_window;
    const double opacity = m_note.m_data.translucent == true ? 0.78 : 1.0;
    // A window that was always opaque keeps no opacity of its own: the window
    // system is not told about one.
    if (opacity == 1.0 && !window->testAttribute(Qt::WA_WState_WindowOpacitySet))
        return;
    window->setWindowOpacity(opacity);
}

void NoteView::applyTextLock()
{
    auto* edit = m_note.m_textView;
    const bool locked = m_note.isTextLocked();
    // Must come before the flags are set: setReadOnly() resets the interaction flags, and for
    // read-only text leaves selection by mouse only. Unlocking needs nothing more, since
    // setReadOnly(false) brings the editing flags back.
    edit->setReadOnly(locked);
    // Read-only still selects and copies, from the keyboard too.
    if (locked)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (m_lockMark) {
        m_lockMark->setVisible(locked);
        placeControls();
    }
    // Needed for the resting bar, where the lock is painted and there is no label to show or hide.
    m_note.m_header->update();
}

// --- reminders --------------------------------------------------------------

namespace {

QPixmap bellPixmap(qreal ratio)
{
    // Drawn like the other icons of the bar: black at 0.65 opacity.
    const int side = noteicons::iconSize;
    // The pixmap has ratio times as many pixels each way, but once the ratio is set the painter
    // works in logical units. At a ratio of 2 the coordinates below stay the same and each unit
    // covers two pixels.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // 166 of 255 is 0.65.
    painter.setBrush(QColor(0, 0, 0, 166));
    QPainterPath bell;
    // The outline is symmetrical about x = 6: sides at 3 and 9, rim from 1.5 to 10.5. The clapper,
    // centred at 10.4 with radius 1.3, begins at 9.1 and so touches the rim at 9.3.
    bell.moveTo(6, 1);
    bell.cubicTo(3.2, 1, 3, 3.5, 3, 5.5);
    bell.lineTo(3, 7.8);
    bell.lineTo(1.5, 9.3);
    bell.lineTo(10.5, 9.3);
    bell.lineTo(9, 7.8);
    bell.lineTo(9, 5.5);
    bell.cubicTo(9, 3.5, 8.8, 1, 6, 1);
    painter.drawPath(bell);
    painter.drawEllipse(QPointF(6, 10.4), 1.3, 1.3);
    return pixmap;
}

// The empty text for Never is what updateBell() tests to leave out the comma. The return after the
// switch covers a value that is none of the enumerators.
QString repeatText(Repeat repeat)
{
    switch (repeat) {
    case Repeat::Never:
        return {};
    case Repeat::Daily:
        return NoteController::tr("daily");
    case Repeat::Weekdays:
        return NoteController::tr("on weekdays");
    case Repeat::Weekly:
        return NoteController::tr("weekly");
    }
    return {};
}

} // namespace

// Call it whenever the reminder changes or has fired. It shows or hides the bell first and places
// things afterwards, because the title's width depends on whether the bell is visible.
void NoteView::updateBell()
{
    const NoteData& data = m_note.m_data;
    HeaderView* header = m_note.m_header;
    // Empty without a reminder, with one no longer pending, or when nextFire() finds no time; in
    // these cases the bell is hidden. Past this test data.reminder is known to be set, so the code
    // below reads it without another check.
    const std::optional<QDateTime> when =
        data.reminder && reminders::isPending(*data.reminder)
            ? reminders::nextFire(*data.reminder, QTimeZone::systemTimeZone())
            : std::nullopt;
    if (!when) {
        if (m_bell)
            m_bell->hide();
    } else {
        // Made at the first pending reminder, so notes without one carry no label. Later it is
        // only hidden and shown again.
        if (!m_bell) {
            m_bell = new QLabel(header);
            m_bell->setPixmap(bellPixmap(header->devicePixelRatioF()));
            m_bell->setAlignment(Qt::AlignCenter);
            // The bell must receive the mouse, since its tooltip is where the time can be read.
            m_bell->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
        QString text =
            NoteController::tr("Reminder: %1").arg(QLocale().toString(*when, QLocale::ShortFormat));
        if (const QString repeat = repeatText(data.reminder->repeat); !repeat.isEmpty())
            text += u", "_s + repeat;
        // The zone is named only when its id differs from the system's. A weekly reminder set
        // elsewhere reads as "Reminder:", the time, then ", weekly (set in Europe/Paris)".
        const QByteArray zone = data.reminder->zone;
        if (!zone.isEmpty() && zone != QTimeZone::systemTimeZoneId())
            text += u" "_s + NoteController::tr("(set in %1)").arg(QString::fromUtf8(zone));
        m_bell->setToolTip(text);
        m_bell->setAccessibleName(NoteController::tr("Reminder"));
        m_bell->setAccessibleDescription(text);
        m_bell->show();
    }
    placeBell();
    // A resting bar has no controls to place; the update() below repaints its title with the new
    // limit instead.
    if (m_row)
        placeControls();
    header->update();
}

void NoteView::placeBell()
{
    const HeaderView* header = m_note.m_header;
    if (m_bell)
        m_bell->setGeometry(topbar::places(header->width(), header->height()).parts[topbar::Bell]);
}

// The first step runs at once and the timer does the other five: dark at 0, 360 and 720 ms, normal
// at 180, 540 and 900 ms. A call during a flash sets the count back to six and restarts the
// interval. The timer is a child of the note and goes with it.
void NoteView::startMarking()
{
    // A short flash of the top bar: three times darker and back.
    if (!m_markTimer) {
        m_markTimer = new QTimer(&m_note);
        m_markTimer->setInterval(180);
        QObject::connect(m_markTimer, &QTimer::timeout, &m_note, [this] { markStep(); });
    }
    m_markStepsLeft = 6;
    markStep();
    m_markTimer->start();
}

void NoteView::markStep()
{
    if (m_markStepsLeft <= 0) {
        m_markTimer->stop();
        return;
    }
    --m_markStepsLeft;
    HeaderView* header = m_note.m_header;
    if (m_markStepsLeft % 2 == 1) {
        setHeaderShade(header->fill().darker(125));
    } else {
        applyColor();
    }
    if (m_markStepsLeft == 0)
        m_markTimer->stop();
}
