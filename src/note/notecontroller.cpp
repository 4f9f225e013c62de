#include "notecontroller.h"

#include "attachments.h"
#include "coordinates.h"
#include "fonts.h"
#include "headerview.h"
#include "noteexport.h"
#include "noteicons.h"
#include "notemenus.h"
#include "notetextedit.h"
#include "notetitle.h"
#include "notewindow.h"
#include "palette.h"
#include "passthroughlabel.h"
#include "placement.h"
#include "positionmap.h"
#include "reminderwindow.h"
#include "richtext.h"
#include "spellhighlighter.h"
#include "storemerge.h"
#include "textlists.h"
#include "textsizelabel.h"
#include "textstyling.h"
#include "topbar.h"
#include "windowhints.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

constexpr auto snapDelay = 150ms;
constexpr auto collapseDebounce = 400ms;
constexpr int presentationMs = 150;

// Word wrapping looks ahead to the end of an unbroken run for a break, for
// every line it makes: a run much longer than this would take seconds to lay
// out (18 s for 300,000 characters), so such a note wraps anywhere instead.
constexpr qsizetype longestWordWrappedRun = 2000;

bool s_animationsEnabled = true;
NoteController::Clock s_clock = [] { return std::chrono::steady_clock::now(); };

QRectF primaryGeometry()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return QRectF(screen->geometry());
    return {};
}

QRectF toDesign(const QRect& qtRect)
{
    return coordinates::toDesign(QRectF(qtRect), primaryGeometry());
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

QSize toLimit(const QSizeF& size)
{
    const auto side = [](double v) {
        return static_cast<int>(std::clamp(finiteOr(v, 1), 1.0, double(QWIDGETSIZE_MAX)));
    };
    return {side(size.width()), side(size.height())};
}

bool hasLongUnbrokenRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWordWrappedRun)
            return true;
    }
    return false;
}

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
    static const QFont medium = makeBarFont(QFont::Medium);
    static const QFont demiBold = makeBarFont(QFont::DemiBold);
    return weight == QFont::DemiBold ? demiBold : medium;
}

// The labels of the top bar: black, softened.
QPalette sizeLabelPalette(QPalette palette)
{
    palette.setColor(QPalette::WindowText, black(0.65));
    return palette;
}

QPalette titlePalette(QPalette palette)
{
    palette.setColor(QPalette::WindowText, black(0.75));
    return palette;
}

// The title's text is 12 from the bar's edge in all.
constexpr int titleIndent = 4;

// Plain text in the note's font: how a record without rich text shows.
void fillPlain(QTextDocument& document, const QString& text, const QFont& font)
{
    document.clear();
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(QColor(Qt::black));
    QTextCursor cursor(&document);
    cursor.insertText(text, format);
}

} // namespace

NoteData NoteController::asSaved(const NoteData& data)
{
    if (data.rtfd)
        return data;
    const QFont font = Fonts::font(data.fontName, data.fontSize);
    QTextDocument document;
    document.setDefaultFont(font);
    fillPlain(document, data.text, font);
    NoteData saved = data;
    saved.text = richtext::plainText(document);
    saved.rtfd = richtext::toFlatRtfd(document);
    return saved;
}

void NoteController::setAnimationsEnabled(bool enabled)
{
    s_animationsEnabled = enabled;
}

void NoteController::setClock(Clock clock)
{
    s_clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
}

NoteController::NoteController(const NoteData& data, NoteHost* app)
    : m_data(data)
    , m_app(app)
{
    m_snapTimer = new QTimer(this);
    m_snapTimer->setSingleShot(true);
    m_snapTimer->setInterval(snapDelay);
    connect(m_snapTimer, &QTimer::timeout, this, &NoteController::snapTimerFired);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(presentationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_presentationTarget)
            setOwnGeometry(value.toRect());
    });
    connect(m_animation, &QVariantAnimation::finished, this, &NoteController::finishPresentation);

    const double w = std::isnan(m_data.w) ? minW : std::max(m_data.w, minW);
    buildWindow(QRectF(m_data.x, m_data.y, w, m_data.h));
    loadContent();
    // After the content: loading it is not checked word by word as it goes in.
    if (Speller* speller = m_app ? m_app->speller() : nullptr)
        static_cast<NoteTextEdit*>(m_textView)->startSpellChecking(speller);
    applyTranslucency();
    applyTextLock();
    applyStays();
    updateSizeLabel();
    if (m_data.collapsed == true)
        setCollapsed(true, false);
    if (m_data.reminder)
        updateBell();
    // What a screen reader reads must exist before it asks.
    if (QAccessible::isActive())
        ensureControls();
}

NoteController::~NoteController()
{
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

QToolButton* NoteController::iconButton(QWidget* parent, int icon, const QString& name,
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

void NoteController::buildWindow(const QRectF& designFrame)
{
    m_window = new NoteWindow;
    m_window->setSizeLimits(QSize(int(minW), int(minH)), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Notes are always light: black text on the note's colour, whatever the
    // desktop's theme.
    QPalette palette = m_window->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes any height the program gives it (a folded note is 30
    // high); the user's resizing has its own limits in NoteWindow.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    m_header = new HeaderView;
    m_header->setFixedHeight(int(headerH));
    // Coloured before the bar and the content exist, so that the palettes are
    // not handed down to every child once more.
    applyColor();
    QPointer<NoteController> self(this);
    m_header->onDoubleClick = [self] {
        if (self)
            self->toggleCollapse();
    };
    m_header->onDragStarted = [self] {
        if (self)
            self->userInteractionStarted();
    };
    m_header->onContextMenu = [self](QPoint pos) {
        // Queued: the menu shown for it may outlive the note, and must not run
        // inside the top bar's event handler.
        if (self) {
            QMetaObject::invokeMethod(
                self, [self, pos] { Q_EMIT self->contextMenuRequested(pos); },
                Qt::QueuedConnection);
        }
    };
    layout->addWidget(m_header, 0, Qt::AlignTop);

    // The buttons and labels are painted until the note is first touched.
    m_header->paintResting = [this](QPainter& painter) { paintRestingControls(painter); };

    auto* textView = new NoteTextEdit;
    textView->setFrameShape(QFrame::NoFrame);
    textView->viewport()->setAutoFillBackground(false);
    textView->setAutoFillBackground(false);
    textView->setAcceptRichText(true);
    textView->setUndoRedoEnabled(true);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView = textView;
    textView->setAccessibleName(tr("Note text"));
    textView->setAccessibleDescription(
        tr("The note's text. Tab moves to the buttons of the top bar; %1 opens the More menu.")
            .arg(moreMenuKey().toString(QKeySequence::NativeText)));
    // Tab leaves the text for the top bar's buttons, in their order, and comes
    // back round to the text.
    textView->setTabChangesFocus(true);
    layout->addWidget(m_textView, 1);
    m_header->setAccessibleName(tr("Top bar"));

    // The More menu from the keyboard, wherever the focus is in the note.
    auto* moreShortcut = new QAction(m_window);
    moreShortcut->setShortcut(moreMenuKey());
    moreShortcut->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(moreShortcut);
    connect(moreShortcut, &QAction::triggered, this, &NoteController::showMoreMenu,
            Qt::QueuedConnection);

    m_window->raiseGrips();

    connect(m_window, &NoteWindow::touched, this, &NoteController::ensureControls);
    connect(m_window, &NoteWindow::aboutToMap, this, &NoteController::applyWorkspaceHint);
    connect(m_window, &NoteWindow::moved, this, &NoteController::windowDidMove);
    connect(m_window, &NoteWindow::resized, this, &NoteController::windowDidResize);
    connect(m_window, &NoteWindow::liveResizeEnded, this, &NoteController::windowDidEndLiveResize);
    connect(m_window, &NoteWindow::interactionStarted, this,
            &NoteController::userInteractionStarted);
    connect(m_window, &NoteWindow::zoomRequested, this, &NoteController::windowShouldZoom,
            Qt::QueuedConnection);

    setOwnGeometry(qtRectFor(designFrame));
}

void NoteController::ensureControls()
{
    if (m_row)
        return;
    using noteicons::Icon;
    m_row = new QWidget(m_header);
    m_colorButton =
        iconButton(m_row, int(Icon::Palette), tr("Color"), tr("Choose the note's color."));
    m_fontButton = iconButton(m_row, int(Icon::TextFormat), tr("Font (whole note)"),
                              tr("Choose the font of the whole note."));
    m_smallerButton = iconButton(m_row, int(Icon::Minus), tr("Smaller text"),
                                 tr("Make the whole note's text one step smaller."));
    m_sizeLabel = new TextSizeLabel(m_row);
    m_sizeLabel->setAccessibleName(tr("Text size"));
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    m_sizeLabel->setFont(barFont(QFont::Medium));
    m_sizeLabel->setPalette(sizeLabelPalette(m_sizeLabel->palette()));
    m_largerButton = iconButton(m_row, int(Icon::Plus), tr("Larger text"),
                                tr("Make the whole note's text one step larger."));
    m_moreButton =
        iconButton(m_header, int(Icon::More), tr("More"),
                   tr("Text styles, fonts, colors, translucency, collapsing, where the window "
                      "stays, locking the text and export (%1).")
                       .arg(moreMenuKey().toString(QKeySequence::NativeText)));
    m_deleteButton = iconButton(m_header, int(Icon::Trash), tr("Delete note"),
                                tr("Delete this note; a note with text asks before it goes."));
    m_lockMark = new QLabel(m_header);
    m_lockMark->setPixmap(noteicons::icon(Icon::Lock).pixmap(noteicons::iconSize));
    m_lockMark->setAlignment(Qt::AlignCenter);
    m_lockMark->setAccessibleName(tr("Text locked"));
    m_lockMark->setToolTip(tr("The text is locked: it cannot be changed. Lock Text in the More "
                              "menu unlocks it."));
    m_lockMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = new PassthroughLabel(m_header);
    m_titleLabel->setFont(barFont(QFont::DemiBold));
    m_titleLabel->setPalette(titlePalette(m_titleLabel->palette()));
    m_titleLabel->setContentsMargins(titleIndent, 0, 0, 0);

    // After the text in the Tab order.
    QWidget* previous = m_textView;
    for (QWidget* button : {m_colorButton, m_fontButton, m_smallerButton, m_largerButton,
                            m_moreButton, m_deleteButton}) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The menus open from the event loop: a press through a screen reader's
    // action gets its answer first, not when the menu closes.
    connect(m_colorButton, &QToolButton::clicked, this, &NoteController::showColorMenu,
            Qt::QueuedConnection);
    connect(m_fontButton, &QToolButton::clicked, this, &NoteController::showFontMenu,
            Qt::QueuedConnection);
    connect(m_smallerButton, &QToolButton::clicked, this, &NoteController::fontSmaller);
    connect(m_largerButton, &QToolButton::clicked, this, &NoteController::fontBigger);
    connect(m_moreButton, &QToolButton::clicked, this, &NoteController::showMoreMenu,
            Qt::QueuedConnection);
    // Queued: the deletion may destroy this window, button included.
    connect(m_deleteButton, &QToolButton::clicked, this, &NoteController::deleteNote,
            Qt::QueuedConnection);

    m_header->paintResting = nullptr;
    m_header->onResized = [this] {
        placeControls();
        placeBell();
    };
    placeControls();
    updateSizeLabel();
    const bool collapsed = isCollapsed();
    if (collapsed)
        m_titleLabel->setFullText(firstLine());
    // Children made for a shown bar show only when told to.
    m_row->setVisible(!collapsed);
    m_titleLabel->setVisible(collapsed);
    m_moreButton->show();
    m_deleteButton->show();
    m_lockMark->setVisible(isTextLocked());
    m_header->update();
}

void NoteController::placeControls()
{
    using namespace topbar;
    const Places at = places(m_header->width(), m_header->height());
    m_row->setGeometry(at.row);
    const QPoint origin = at.row.topLeft();
    m_colorButton->setGeometry(at.parts[Color].translated(-origin));
    m_fontButton->setGeometry(at.parts[Font].translated(-origin));
    m_smallerButton->setGeometry(at.parts[Smaller].translated(-origin));
    m_sizeLabel->setGeometry(at.parts[SizeLabel].translated(-origin));
    m_largerButton->setGeometry(at.parts[Larger].translated(-origin));
    m_moreButton->setGeometry(at.parts[More]);
    m_deleteButton->setGeometry(at.parts[Delete]);
    m_lockMark->setGeometry(at.parts[Lock]);
    QRect title = at.title;
    if (isTextLocked())
        title.setRight(at.parts[Lock].left() - 2);
    if (m_bell && m_bell->isVisibleTo(m_header))
        title.setRight(std::min(title.right(), at.parts[Bell].left() - 1));
    m_titleLabel->setGeometry(title);
}

void NoteController::paintRestingControls(QPainter& painter) const
{
    // Drawn as the controls draw themselves when the pointer is elsewhere, with
    // the style and palettes they would have.
    using namespace topbar;
    using noteicons::Icon;
    const Places at = places(m_header->width(), m_header->height());
    QStyle* style = m_header->style();
    const auto drawButton = [&](Part part, Icon icon) {
        QStyleOptionToolButton option;
        option.initFrom(m_header);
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
        option.font = m_header->font();
        style->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, m_header);
    };
    const bool collapsed = isCollapsed();
    if (!collapsed) {
        drawButton(Color, Icon::Palette);
        drawButton(Font, Icon::TextFormat);
        drawButton(Smaller, Icon::Minus);
        drawButton(Larger, Icon::Plus);
        painter.setFont(barFont(QFont::Medium));
        style->drawItemText(&painter, at.parts[SizeLabel],
                            Qt::AlignCenter | Qt::TextForceLeftToRight,
                            sizeLabelPalette(m_header->palette()), true,
                            notetitle::sizeLabelText(m_data.fontSize), QPalette::WindowText);
    }
    drawButton(More, Icon::More);
    drawButton(Delete, Icon::Trash);
    QRect titleRect = at.title;
    if (isTextLocked()) {
        const QRect lock = at.parts[Lock];
        const int side = noteicons::iconSize;
        painter.drawPixmap(
            QRect(lock.center() - QPoint(side / 2 - 1, side / 2 - 1), QSize(side, side)),
            noteicons::icon(Icon::Lock).pixmap(side, painter.device()->devicePixelRatioF()));
        titleRect.setRight(lock.left() - 2);
    }
    if (collapsed) {
        const QFont& font = barFont(QFont::DemiBold);
        painter.setFont(font);
        if (m_bell && m_bell->isVisibleTo(m_header))
            titleRect.setRight(std::min(titleRect.right(), at.parts[Bell].left() - 1));
        const QString title =
            PassthroughLabel::elidedLine(firstLine(), QFontMetrics(font), titleRect.width());
        const Qt::LayoutDirection direction =
            title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const int alignment =
            int(QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter)) |
            (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
        style->drawItemText(&painter, titleRect.adjusted(titleIndent, 0, 0, 0), alignment,
                            titlePalette(m_header->palette()), true, title, QPalette::WindowText);
    }
}

void NoteController::loadContent()
{
    // Until the view is shown it has no width of its own, and the text would be
    // laid out at a makeshift one only to be laid out again when it is. A page
    // of no size keeps the layout from running; showing the view sets the page.
    m_textView->document()->setPageSize(QSizeF(0, 0));
    fillDocument();
    connect(m_textView->document(), &QTextDocument::contentsChange, this,
            [this](int from, int /*removed*/, int added) {
                // A refill sets the wrapping for the whole text itself.
                if (isSpellMarking() || m_filling)
                    return;
                m_cacheValid = false;
                if (added > 0 && m_textView->wordWrapMode() != QTextOption::WrapAnywhere) {
                    // The paragraphs the change touched, whole. The count of a
                    // change may take in the document's closing paragraph mark.
                    const int last = std::max(0, m_textView->document()->characterCount() - 1);
                    QTextCursor range(m_textView->document());
                    range.setPosition(std::min(from, last));
                    range.movePosition(QTextCursor::StartOfBlock);
                    range.setPosition(std::min(from + added, last), QTextCursor::KeepAnchor);
                    range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                    if (hasLongUnbrokenRun(range.selectedText()))
                        m_textView->setWordWrapMode(QTextOption::WrapAnywhere);
                }
            });
    connect(m_textView, &QTextEdit::textChanged, this, &NoteController::textDidChange);
}

void NoteController::fillDocument()
{
    QTextDocument* document = m_textView->document();
    const QFont font = Fonts::font(m_data.fontName, m_data.fontSize);
    // The widget's font is the document's default, used by runs without one.
    m_textView->setFont(font);
    // Pictures are decoded at the size the window shows them.
    attachments::setDevicePixelRatio(*document, m_window->devicePixelRatioF());
    // A shown note lays the new text out at once: bounded first if it may be tall.
    static_cast<NoteTextEdit*>(m_textView)
        ->keepLayoutBounded(m_data.rtfd ? m_data.rtfd->size() : m_data.text.size());

    bool loaded = false;
    if (m_data.rtfd)
        loaded = richtext::loadFlatRtfd(*m_data.rtfd, *document);
    if (!loaded)
        fillPlain(*document, m_data.text, font);
    else if (!m_data.collapsed.value_or(false) && (!m_app || m_app->notesShown()))
        attachments::decodeAhead(*document); // while the other windows are built

    QTextCharFormat typing;
    typing.setFont(font);
    typing.setForeground(QColor(Qt::black));
    QTextCursor start(document);
    m_textView->setTextCursor(start);
    m_textView->setCurrentCharFormat(typing);
    document->clearUndoRedoStacks();
    document->setModified(false);

    if (loaded) {
        // The stored bytes are this very content: the first save keeps them
        // as they are instead of writing them anew.
        m_cachedText = richtext::plainText(*document);
        m_cachedRtfd = m_data.rtfd;
        m_cacheValid = true;
    }
    const QString plain = loaded ? m_cachedText : richtext::plainText(*document);
    // Only the display changes: the text and its line breaks stay as they are.
    m_textView->setWordWrapMode(hasLongUnbrokenRun(plain)
                                    ? QTextOption::WrapAnywhere
                                    : QTextOption::WrapAtWordBoundaryOrAnywhere);
    updateWindowTitle(plain);
}

void NoteController::replaceData(const NoteData& data)
{
    const NoteData old = m_data;
    m_data.text = data.text;
    m_data.rtfd = data.rtfd;
    m_data.colorIndex = data.colorIndex;
    m_data.fontName = data.fontName;
    m_data.fontSize = data.fontSize;
    m_data.translucent = data.translucent;
    m_data.reminder = data.reminder;
    if (old.reminder != data.reminder)
        updateBell();
    m_data.allWorkspaces = data.allWorkspaces;
    m_data.windowLevel = data.windowLevel;
    m_data.textLocked = data.textLocked;
    if (old.text != data.text || old.rtfd != data.rtfd || old.fontName != data.fontName ||
        old.fontSize != data.fontSize) {
        // The record is already the new one: the change notices the filling
        // sends are not edits. Whoever is typing here keeps the cursor, the
        // selection and the scroll position, as far as the new text reaches.
        const int anchor = m_textView->textCursor().anchor();
        const int position = m_textView->textCursor().position();
        const QString wasText = m_textView->document()->toRawText();
        const int scrolled = m_textView->verticalScrollBar()->value();
        m_filling = true;
        fillDocument();
        m_filling = false;
        const QString nowText = m_textView->document()->toRawText();
        const int end = std::max(0, m_textView->document()->characterCount() - 1);
        const auto mapped = [&](int position) {
            return std::min(richtext::positionAfterReplace(wasText, nowText, position), end);
        };
        QTextCursor now(m_textView->document());
        now.setPosition(mapped(anchor));
        now.setPosition(mapped(position), QTextCursor::KeepAnchor);
        m_textView->setTextCursor(now);
        m_textView->verticalScrollBar()->setValue(scrolled);
        m_data.text = richtext::plainText(*m_textView->document());
        updateSizeLabel();
    }
    if (old.colorIndex != data.colorIndex)
        applyColor();
    if (old.translucent != data.translucent)
        applyTranslucency();
    if (old.textLocked != data.textLocked)
        applyTextLock();
    if (old.windowLevel != data.windowLevel || old.allWorkspaces != data.allWorkspaces)
        applyStays();
    if (data.collapsed.value_or(false) != isCollapsed())
        setCollapsed(data.collapsed.value_or(false), false);
    else if (isCollapsed() && m_titleLabel)
        m_titleLabel->setFullText(firstLine());
    else if (isCollapsed())
        m_header->update();
    m_data.collapsed = data.collapsed;
    m_data.expandedHeight = data.expandedHeight;
    const bool moved = !storemerge::sameFrame(old, data);
    setFrame(QRectF(data.x, data.y, std::max(data.w, minW), data.h), false);
    const QRectF f = frame();
    m_data.x = f.x();
    m_data.y = f.y();
    m_data.w = f.width();
    m_data.h = f.height();
    if (moved)
        showWholeOnScreen();
}

NoteData NoteController::snapshot() const
{
    if (!m_cacheValid) {
        const QTextDocument& document = *m_textView->document();
        m_cachedText = richtext::plainText(document);
        m_cachedRtfd = richtext::toFlatRtfd(document);
        ++m_serializations;
        m_cacheValid = true;
    }
    NoteData copy = m_data;
    copy.text = m_cachedText;
    copy.rtfd = m_cachedRtfd;
    return copy;
}

std::size_t NoteController::pendingSnapshotBytes() const
{
    if (m_cacheValid)
        return 0;
    const std::optional<QByteArray>& last = m_cachedRtfd ? m_cachedRtfd : m_data.rtfd;
    return last ? std::size_t(last->size()) : 0;
}

QString NoteController::firstLine() const
{
    return notetitle::firstLine(richtext::plainText(*m_textView->document()));
}

bool NoteController::isSpellMarking() const
{
    const auto* spelling = static_cast<NoteTextEdit*>(m_textView)->spellHighlighter();
    return spelling && spelling->isMarking();
}

void NoteController::textDidChange()
{
    if (m_filling || isSpellMarking())
        return;
    m_data.text = richtext::plainText(*m_textView->document());
    m_textChangedAt = QDateTime::currentDateTimeUtc();
    updateWindowTitle(m_data.text);
    if (m_app)
        m_app->noteChanged();
}

void NoteController::updateWindowTitle(const QString& plainText)
{
    // What the taskbar and the task switcher show when the note appears there.
    const QString title = notetitle::firstLine(plainText);
    if (m_window->windowTitle() != title)
        m_window->setWindowTitle(title);
}

void NoteController::updateSizeLabel()
{
    if (m_sizeLabel)
        m_sizeLabel->setSize(m_data.fontSize);
    else
        m_header->update();
}

// --- colour and opacity ---------------------------------------------------

void NoteController::applyColor()
{
    const QColor color = Palette::color(m_data.colorIndex);
    QPalette windowPalette = m_window->palette();
    windowPalette.setColor(QPalette::Window, color);
    m_window->setPalette(windowPalette);

    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, Palette::headerShade(color));
    m_header->setPalette(headerPalette);
}

void NoteController::applyTranslucency()
{
    const double opacity = m_data.translucent == true ? 0.78 : 1.0;
    // A window that was always opaque keeps no opacity of its own: the window
    // system is not told about one.
    if (opacity == 1.0 && !m_window->testAttribute(Qt::WA_WState_WindowOpacitySet))
        return;
    m_window->setWindowOpacity(opacity);
}

void NoteController::pickColor(qint64 index)
{
    m_data.colorIndex = index;
    applyColor();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::toggleTranslucent()
{
    m_data.translucent = !m_data.translucent.value_or(false);
    applyTranslucency();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::showColorMenu()
{
    ensureControls(); // the menu opens under its button
    std::optional<qint64> chosen;
    const qint64 current = m_data.colorIndex;
    const bool alive = runMenu(*m_colorButton, [current, &chosen](QMenu& menu) {
        notemenus::fillColorMenu(menu, current, [&chosen](qint64 index) { chosen = index; });
    });
    if (alive && chosen)
        pickColor(*chosen);
}

bool NoteController::runMenu(QToolButton& button, const std::function<void(QMenu&)>& fill)
{
    // The menu's loop serves everything else, a second start's --reload or --quit
    // too: the note may be removed before exec returns. The menu belongs to the
    // window and goes with it, so nothing here is touched again when that happens,
    // and a choice is acted on only after the menu has closed.
    const QPointer<NoteController> self(this);
    const QPointer<QMenu> menu = new QMenu(m_window);
    const auto cleanup = qScopeGuard([&menu] { delete menu.data(); });
    menu->setAccessibleName(button.accessibleName());
    menu->setAccessibleDescription(button.accessibleDescription());
    fill(*menu);
    notemenus::popUnder(*menu, button);
    return !self.isNull();
}

// --- fonts ------------------------------------------------------------------

void NoteController::showFontMenu()
{
    ensureControls(); // the menu opens under its button
    std::optional<QString> chosen;
    const QString current = m_data.fontName;
    const bool alive = runMenu(*m_fontButton, [&current, &chosen](QMenu& menu) {
        notemenus::fillFontMenu(menu, current,
                                [&chosen](const QString& family) { chosen = family; });
    });
    if (alive && chosen)
        pickFont(*chosen);
}

void NoteController::pickFont(const QString& family)
{
    m_data.fontName = family;
    restyleAll(
        [family](const QFont& font) { return Fonts::restyle(font, family, font.pointSizeF()); });
}

void NoteController::fontBigger()
{
    m_data.fontSize = Fonts::steppedSize(m_data.fontSize, 1);
    updateSizeLabel();
    changeSize(1);
}

void NoteController::fontSmaller()
{
    m_data.fontSize = Fonts::steppedSize(m_data.fontSize, -1);
    updateSizeLabel();
    changeSize(-1);
}

void NoteController::changeSize(double step)
{
    restyleAll([step](const QFont& font) { return textstyling::resized(font, step); });
}

void NoteController::restyleAll(const std::function<QFont(const QFont&)>& transform)
{
    textstyling::restyleAll(*m_textView, Fonts::font(m_data.fontName, m_data.fontSize), transform);
    if (m_app)
        m_app->noteChanged();
}

void NoteController::showMoreMenu()
{
    ensureControls(); // the menu opens under its button
    // A note kept below stays below: the menu opens where it is.
    if (windowLevel() != WindowLevel::Below)
        m_window->raise();
    m_window->activateWindow();
    m_textView->setFocus();

    std::optional<notemenus::Command> chosen;
    const bool translucent = m_data.translucent == true;
    const bool collapsed = isCollapsed();
    const bool pending = m_data.reminder && reminders::isPending(*m_data.reminder);
    const notemenus::Stays stays{windowLevel() == WindowLevel::Above,
                                 windowLevel() == WindowLevel::Below, onAllWorkspaces(),
                                 isTextLocked()};
    const bool alive =
        runMenu(*m_moreButton, [translucent, collapsed, stays, pending, &chosen](QMenu& menu) {
            notemenus::fillMoreMenu(
                menu, translucent, collapsed, stays,
                [&chosen](notemenus::Command command) { chosen = command; }, pending);
        });
    if (alive && chosen)
        runCommand(*chosen);
}

void NoteController::runCommand(notemenus::Command command)
{
    // The dialogs check for the note's removal themselves; nothing of this note
    // is touched after one of them returns.
    using notemenus::Command;
    switch (command) {
    case Command::ToggleOnTop:
        toggleLevel(WindowLevel::Above);
        return;
    case Command::ToggleKeepBelow:
        toggleLevel(WindowLevel::Below);
        return;
    case Command::ToggleAllWorkspaces:
        toggleAllWorkspaces();
        return;
    case Command::ToggleLockText:
        toggleTextLocked();
        return;
    default:
        break;
    }
    // The rest change the text: nothing of a locked note's.
    if (isTextLocked() && command != Command::ToggleTranslucent &&
        command != Command::ToggleCollapse && command != Command::ExportNote)
        return;
    switch (command) {
    case Command::Bold:
        textstyling::toggleBold(*m_textView);
        break;
    case Command::Italic:
        textstyling::toggleItalic(*m_textView);
        break;
    case Command::Underline:
        textstyling::toggleUnderline(*m_textView);
        break;
    case Command::BulletedList:
    case Command::NumberedList:
    case Command::Checklist: {
        QTextCursor cursor = m_textView->textCursor();
        textlists::toggle(cursor, command == Command::BulletedList   ? textlists::Kind::Bulleted
                                  : command == Command::NumberedList ? textlists::Kind::Numbered
                                                                     : textlists::Kind::Checklist);
        break;
    }
    case Command::ShowFonts:
        textstyling::showFontDialog(*m_textView);
        break;
    case Command::ShowColors:
        textstyling::showColorDialog(*m_textView);
        break;
    case Command::ToggleTranslucent:
        toggleTranslucent();
        break;
    case Command::ToggleCollapse:
        toggleCollapseAction();
        break;
    case Command::ExportNote:
        exportNote();
        break;
    case Command::RemindMe:
        showReminderWindow();
        break;
    case Command::RemoveReminder:
        setReminder(std::nullopt);
    default:
        break;
    }
}

// --- reminders --------------------------------------------------------------

namespace {

QPixmap bellPixmap(qreal ratio)
{
    // Drawn like the other icons of the bar: black at 0.65 opacity.
    const int side = noteicons::iconSize;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 166));
    QPainterPath bell;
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

void NoteController::setReminder(const std::optional<Reminder>& reminder)
{
    if (m_data.reminder == reminder)
        return;
    m_data.reminder = reminder;
    updateBell();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::showReminderWindow()
{
    const QPointer<NoteController> self(this);
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone::systemTimeZone());
    std::optional<Reminder> current = m_data.reminder;
    if (current && !reminders::isPending(*current))
        current.reset();
    const QPointer<ReminderWindow> window = new ReminderWindow(now, current, m_window);
    const auto cleanup = qScopeGuard([&window] { delete window.data(); });
    const bool accepted = window->exec() == QDialog::Accepted;
    if (self.isNull() || window.isNull() || !accepted)
        return;
    if (const std::optional<Reminder> chosen = window->chosen())
        setReminder(chosen);
}

void NoteController::updateBell()
{
    const std::optional<QDateTime> when =
        m_data.reminder && reminders::isPending(*m_data.reminder)
            ? reminders::nextFire(*m_data.reminder, QTimeZone::systemTimeZone())
            : std::nullopt;
    if (!when) {
        if (m_bell)
            m_bell->hide();
    } else {
        if (!m_bell) {
            m_bell = new QLabel(m_header);
            m_bell->setPixmap(bellPixmap(m_header->devicePixelRatioF()));
            m_bell->setAlignment(Qt::AlignCenter);
            m_bell->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
        QString text = tr("Reminder: %1").arg(QLocale().toString(*when, QLocale::ShortFormat));
        if (const QString repeat = repeatText(m_data.reminder->repeat); !repeat.isEmpty())
            text += u", "_s + repeat;
        const QByteArray zone = m_data.reminder->zone;
        if (!zone.isEmpty() && zone != QTimeZone::systemTimeZoneId())
            text += u" "_s + tr("(set in %1)").arg(QString::fromUtf8(zone));
        m_bell->setToolTip(text);
        m_bell->setAccessibleName(tr("Reminder"));
        m_bell->setAccessibleDescription(text);
        m_bell->show();
    }
    placeBell();
    if (m_row)
        placeControls();
    m_header->update();
}

void NoteController::placeBell()
{
    if (m_bell)
        m_bell->setGeometry(
            topbar::places(m_header->width(), m_header->height()).parts[topbar::Bell]);
}

void NoteController::presentForReminder()
{
    if (isCollapsed())
        setCollapsed(false, true);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // A short flash of the top bar: three times darker and back.
    if (!m_markTimer) {
        m_markTimer = new QTimer(this);
        m_markTimer->setInterval(180);
        connect(m_markTimer, &QTimer::timeout, this, &NoteController::markStep);
    }
    m_markStepsLeft = 6;
    markStep();
    m_markTimer->start();
}

void NoteController::markStep()
{
    if (m_markStepsLeft <= 0) {
        m_markTimer->stop();
        return;
    }
    --m_markStepsLeft;
    if (m_markStepsLeft % 2 == 1) {
        QPalette marked = m_header->palette();
        marked.setColor(QPalette::Window, marked.color(QPalette::Window).darker(125));
        m_header->setPalette(marked);
    } else {
        applyColor();
    }
    if (m_markStepsLeft == 0)
        m_markTimer->stop();
}

void NoteController::exportNote()
{
    noteexport::exportNote(m_window, *m_textView->document(), firstLine());
}

// --- level and taskbar ------------------------------------------------------

void NoteController::applyDefaults(const StayDefaults& defaults)
{
    m_defaults = defaults;
    applyStays();
}

WindowLevel NoteController::windowLevel() const
{
    return m_data.windowLevel.value_or(m_defaults.level);
}

bool NoteController::onAllWorkspaces() const
{
    return m_data.allWorkspaces.value_or(m_defaults.allWorkspaces);
}

void NoteController::toggleLevel(WindowLevel level)
{
    m_data.windowLevel = windowLevel() == level ? WindowLevel::Normal : level;
    applyStays();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::toggleAllWorkspaces()
{
    m_data.allWorkspaces = !onAllWorkspaces();
    applyStays();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::toggleTextLocked()
{
    m_data.textLocked = !isTextLocked();
    applyTextLock();
    if (m_app)
        m_app->noteChanged();
}

void NoteController::applyStays()
{
    m_broughtUp = false;
    // Qt asks the window manager for the above and below states itself, and
    // keeps asking whenever it maps the window or changes its flags.
    const WindowLevel level = windowLevel();
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, level == WindowLevel::Above);
    flags.setFlag(Qt::WindowStaysOnBottomHint, level == WindowLevel::Below);
    setWindowFlagsKeepingState(flags);
    // Shown again or not yet shown: the hint goes in before the next mapping.
    if (m_window->isVisible())
        applyWorkspaceHint();
}

void NoteController::bringUp()
{
    QWindow* handle = m_window->windowHandle();
    if (windowLevel() == WindowLevel::Below && handle && m_window->isVisible()) {
        windowhints::setKeptBelow(*handle, false);
        m_broughtUp = true;
    }
    m_window->raise();
}

void NoteController::settleBelow()
{
    if (!m_broughtUp)
        return;
    m_broughtUp = false;
    QWindow* handle = m_window->windowHandle();
    if (windowLevel() == WindowLevel::Below && handle)
        windowhints::setKeptBelow(*handle, true);
}

void NoteController::applyWorkspaceHint()
{
    if (QWindow* handle = m_window->windowHandle())
        windowhints::setOnAllWorkspaces(*handle, onAllWorkspaces());
}

void NoteController::applyTextLock()
{
    auto* edit = m_textView;
    const bool locked = isTextLocked();
    edit->setReadOnly(locked);
    // Read-only still selects and copies, from the keyboard too.
    if (locked)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (m_lockMark) {
        m_lockMark->setVisible(locked);
        placeControls();
    }
    m_header->update();
}

void NoteController::applyTaskbarPresence(bool showInTaskbar)
{
    const Qt::WindowFlags flags = m_window->windowFlags();
    const Qt::WindowFlags type = showInTaskbar ? Qt::Window : Qt::Tool;
    setWindowFlagsKeepingState((flags & ~Qt::WindowType_Mask) | type);
}

void NoteController::setWindowFlagsKeepingState(Qt::WindowFlags flags)
{
    if (flags == m_window->windowFlags())
        return;
    if (!m_window->testAttribute(Qt::WA_WState_Created)) {
        // Not yet made in the window system, which reads the flags when it is:
        // no re-parenting (and handing fonts and palettes down the tree again).
        m_window->overrideWindowFlags(flags);
        return;
    }
    finishPresentation();
    // Changing the flags of a shown window hides it; show it again where it was.
    const bool visible = m_window->isVisible();
    const QRect geometry = m_window->geometry();
    m_isSnapping = true;
    m_window->setWindowFlags(flags);
    setOwnGeometry(geometry);
    if (visible)
        m_window->show();
    m_isSnapping = false;
}

// --- frames -----------------------------------------------------------------

QRect NoteController::qtRectFor(const QRectF& designFrame)
{
    // A record may hold anything (0, negative, NaN, 1e308): the window gets the
    // nearest frame it can have, the record is left alone.
    QRectF screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens = screens.united(toDesign(screen->geometry()));
    const QRectF qt =
        coordinates::toQt(placement::windowFrame(designFrame, screens), primaryGeometry());
    return QRect(int(std::lround(qt.x())), int(std::lround(qt.y())), int(std::lround(qt.width())),
                 int(std::lround(qt.height())));
}

QRectF NoteController::shownFrame(const NoteData& data)
{
    return toDesign(qtRectFor(QRectF(data.x, data.y, data.w, data.h)));
}

QRectF NoteController::frame() const
{
    return toDesign(m_presentationTarget.value_or(m_window->geometry()));
}

void NoteController::setFrame(const QRectF& designFrame, bool animate)
{
    finishPresentation();
    const QRect target = qtRectFor(designFrame);
    const QRect from = m_window->geometry();
    if (animate && s_animationsEnabled && m_window->isVisible() && from != target) {
        // The frame is the target from now on (frame() says so); the motion is
        // only shown, and the window's notifications meanwhile are ignored.
        m_presentationTarget = target;
        m_animation->setStartValue(from);
        m_animation->setEndValue(target);
        m_animation->start();
        return;
    }
    setOwnGeometry(target);
}

void NoteController::finishPresentation()
{
    if (!m_presentationTarget)
        return;
    m_animation->stop();
    setOwnGeometry(*m_presentationTarget);
    m_presentationTarget.reset();
}

void NoteController::setOwnGeometry(const QRect& geometry)
{
    // A motion sets a frame per step; a few dozen cover the slowest.
    if (m_ownGeometries.size() >= 64)
        m_ownGeometries.removeFirst();
    m_ownGeometries.append(geometry);
    m_window->setGeometry(geometry);
}

bool NoteController::isOwnGeometry() const
{
    return m_ownGeometries.contains(m_window->geometry());
}

void NoteController::userInteractionStarted()
{
    finishPresentation();
    m_ownGeometries.clear();
}

void NoteController::syncFrame()
{
    // A frame the window can only show clamped (1e308, NaN) stays in the record
    // until the window goes somewhere else.
    const QRect shown = m_presentationTarget.value_or(m_window->geometry());
    if (m_shownInstead && shown == *m_shownInstead) {
        if (m_app)
            m_app->noteChanged();
        return;
    }
    m_shownInstead.reset();
    const QRectF stored(m_data.x, m_data.y, m_data.w, m_data.h);
    if (qtRectFor(stored) != shown) {
        const QRectF f = frame();
        m_data.x = f.x();
        m_data.y = f.y();
        m_data.w = f.width();
        m_data.h = f.height();
    }
    if (m_app)
        m_app->noteChanged();
}

void NoteController::moveTo(const QRectF& designFrame)
{
    if (qtRectFor(designFrame) != m_presentationTarget.value_or(m_window->geometry())) {
        m_isSnapping = true;
        setFrame(designFrame, true);
        m_isSnapping = false;
    }
    syncFrame();
}

void NoteController::snap(bool magnet)
{
    const double grid = m_app ? double(m_app->gridSize()) : placement::gridFallback;
    const QRectF current = frame();

    const QScreen* primary = QGuiApplication::primaryScreen();
    const QScreen* own =
        QGuiApplication::screenAt(m_presentationTarget.value_or(m_window->geometry()).center());
    std::optional<QRectF> ownArea;
    std::optional<QRectF> mainArea;
    if (own)
        ownArea = toDesign(own->availableGeometry());
    if (primary)
        mainArea = toDesign(primary->availableGeometry());

    const bool useMagnet = magnet && m_app && m_app->magneticEdges();
    std::vector<placement::Neighbour> others;
    if (useMagnet) {
        const std::vector<NoteController*> notes = m_app->noteList();
        others.reserve(notes.size());
        for (NoteController* note : notes) {
            if (note && note != this)
                others.push_back({note->frame(), note->window()->isVisible()});
        }
    }

    placement::SnapInput input;
    input.frame = current;
    input.area = placement::referenceArea(ownArea, mainArea);
    input.gridSize = grid;
    input.collapsed = isCollapsed();
    input.magnet = useMagnet;
    input.others = others;
    const QRectF target = placement::snapFrame(input);

    if (qtRectFor(target) != m_presentationTarget.value_or(m_window->geometry())) {
        m_isSnapping = true;
        setFrame(target, true);
        m_isSnapping = false;
    }
    syncFrame();
}

namespace {

struct VisibleAreas
{
    std::vector<QRectF> screens;
    std::optional<QRectF> main;
};

VisibleAreas visibleAreas()
{
    VisibleAreas areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.screens.push_back(toDesign(screen->availableGeometry()));
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.main = toDesign(primary->availableGeometry());
    return areas;
}

} // namespace

void NoteController::ensureOnScreen()
{
    const auto [screens, mainArea] = visibleAreas();
    const QRectF current = frame();
    const std::optional<QPointF> origin =
        placement::ensureOnScreenOrigin(current, screens, mainArea);
    if (!origin)
        return;
    finishPresentation();
    // Not our own frame change: the move notification settles the note and
    // brings the record along.
    m_ownGeometries.clear();
    m_window->setGeometry(qtRectFor(QRectF(*origin, current.size())));
}

void NoteController::showWholeOnScreen()
{
    const auto [screens, mainArea] = visibleAreas();
    const QRectF current = frame();
    const std::optional<QPointF> origin =
        placement::wholeOnScreenOrigin(current, screens, mainArea);
    if (!origin)
        return;
    finishPresentation();
    m_shownInstead = qtRectFor(QRectF(*origin, current.size()));
    setOwnGeometry(*m_shownInstead);
}

void NoteController::restartSnapTimer()
{
    m_snapTimer->start();
}

void NoteController::snapTimerFired()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        restartSnapTimer();
        return;
    }
    snap(true);
}

void NoteController::windowDidMove()
{
    if (m_isSnapping || m_presentationTarget)
        return;
    if (isOwnGeometry())
        return;
    restartSnapTimer();
}

void NoteController::windowDidResize()
{
    if (m_isSnapping || m_presentationTarget)
        return;
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (isOwnGeometry())
        return;
    syncFrame();
}

void NoteController::windowDidEndLiveResize()
{
    snap(false);
}

void NoteController::windowShouldZoom()
{
    // A frameless note has no zoom button; the window manager's maximise is
    // taken back and folds or unfolds the note instead.
    m_isSnapping = true;
    m_window->setWindowState(m_window->windowState() &
                             ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setOwnGeometry(qtRectFor(QRectF(m_data.x, m_data.y, m_data.w, m_data.h)));
    m_isSnapping = false;
    toggleCollapse();
}

// --- collapse -----------------------------------------------------------------

bool NoteController::isCollapsed() const
{
    return m_data.collapsed == true;
}

void NoteController::setCollapsed(bool collapsed, bool animate)
{
    finishPresentation();
    placement::CollapseInput input;
    input.frame = frame();
    input.collapse = collapsed;
    input.wasCollapsed = isCollapsed();
    input.expandedHeight = m_data.expandedHeight;
    const placement::CollapseResult result = placement::collapseFrame(input);

    m_data.expandedHeight = result.expandedHeight;
    m_window->setSizeLimits(toLimit(result.minSize), toLimit(result.maxSize));
    if (collapsed && m_titleLabel)
        m_titleLabel->setFullText(firstLine());
    m_data.collapsed = collapsed;
    m_window->setFolded(collapsed);
    const bool focusInside = m_window->isAncestorOf(QApplication::focusWidget());
    // The focus lands once on More, before anything is hidden, rather than
    // passing through each control that hides after it.
    if (collapsed && focusInside) {
        ensureControls();
        m_moreButton->setFocus(Qt::OtherFocusReason);
    }

    m_textView->setVisible(!collapsed);
    if (m_row) {
        m_row->setVisible(!collapsed);
        m_titleLabel->setVisible(collapsed);
    } else {
        m_header->update();
    }

    // Unfolded from the top bar, the keyboard is back in the text.
    if (!collapsed && focusInside && m_header->isAncestorOf(QApplication::focusWidget()))
        m_textView->setFocus(Qt::OtherFocusReason);

    m_isSnapping = true;
    setFrame(result.frame, animate);
    m_isSnapping = false;
    syncFrame();
}

void NoteController::toggleCollapse()
{
    const auto now = s_clock();
    if (m_lastCollapseToggle && now - *m_lastCollapseToggle <= collapseDebounce)
        return;
    m_lastCollapseToggle = s_clock();
    setCollapsed(!isCollapsed(), true);
}

void NoteController::toggleCollapseAction()
{
    toggleCollapse();
}

// --- deletion -------------------------------------------------------------------

void NoteController::deleteNote()
{
    const QString content = richtext::plainText(*m_textView->document()).trimmed();
    if (content.isEmpty()) {
        if (m_app)
            m_app->remove(this);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), tr("Delete this note?"),
                                QMessageBox::NoButton, m_window);
    box->setInformativeText(tr("This can't be undone."));
    QPushButton* remove = box->addButton(tr("Delete"), QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(remove);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is not modal to the application: the note may be removed while it
    // is open, and takes the box along. Only the button's click answers, never the
    // box going away.
    connect(remove, &QPushButton::clicked, this, [this] {
        // Later: removing the note destroys its window, and the box with it.
        QTimer::singleShot(0, this, [this] {
            if (m_app)
                m_app->remove(this);
        });
    });
    box->open();
}
