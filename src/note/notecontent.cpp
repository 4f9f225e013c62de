#include "notecontent.h"

#include "attachments.h"
#include "fonts.h"
#include "headerview.h"
#include "notecontroller.h"
#include "noteplacement.h"
#include "notetextedit.h"
#include "notetitle.h"
#include "noteview.h"
#include "notewindow.h"
#include "passthroughlabel.h"
#include "positionmap.h"
#include "richtext.h"
#include "spellhighlighter.h"
#include "storemerge.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Word wrapping looks ahead to the end of an unbroken run for a break, for
// every line it makes: a run much longer than this would take seconds to lay
// out (18 s for 300,000 characters), so such a note wraps anywhere instead.
constexpr qsizetype longestWordWrappedRun = 2000;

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

NoteContent::NoteContent(NoteController& note)
    : m_note(note)
{}

NoteData NoteContent::asSaved(const NoteData& data)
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

void NoteContent::load()
{
    QTextEdit* textView = m_note.m_textView;
    // Until the view is shown it has no width of its own, and the text would be
    // laid out at a makeshift one only to be laid out again when it is. A page
    // of no size keeps the layout from running; showing the view sets the page.
    textView->document()->setPageSize(QSizeF(0, 0));
    fillDocument();
    QObject::connect(
        textView->document(), &QTextDocument::contentsChange, &m_note,
        [this](int from, int /*removed*/, int added) { contentsChanged(from, added); });
    QObject::connect(textView, &QTextEdit::textChanged, &m_note, [this] { textDidChange(); });
}

void NoteContent::contentsChanged(int from, int added)
{
    // A refill sets the wrapping for the whole text itself.
    if (isSpellMarking() || m_filling)
        return;
    m_cacheValid = false;
    QTextEdit* textView = m_note.m_textView;
    if (added > 0 && textView->wordWrapMode() != QTextOption::WrapAnywhere) {
        // The paragraphs the change touched, whole. The count of a
        // change may take in the document's closing paragraph mark.
        const int last = std::max(0, textView->document()->characterCount() - 1);
        QTextCursor range(textView->document());
        range.setPosition(std::min(from, last));
        range.movePosition(QTextCursor::StartOfBlock);
        range.setPosition(std::min(from + added, last), QTextCursor::KeepAnchor);
        range.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        if (hasLongUnbrokenRun(range.selectedText()))
            textView->setWordWrapMode(QTextOption::WrapAnywhere);
    }
}

void NoteContent::fillDocument()
{
    const NoteData& data = m_note.m_data;
    QTextEdit* textView = m_note.m_textView;
    QTextDocument* document = textView->document();
    const QFont font = Fonts::font(data.fontName, data.fontSize);
    // The widget's font is the document's default, used by runs without one.
    textView->setFont(font);
    // Pictures are decoded at the size the window shows them.
    attachments::setDevicePixelRatio(*document, m_note.m_window->devicePixelRatioF());
    // A shown note lays the new text out at once: bounded first if it may be tall.
    static_cast<NoteTextEdit*>(textView)->keepLayoutBounded(data.rtfd ? data.rtfd->size()
                                                                      : data.text.size());

    bool loaded = false;
    if (data.rtfd)
        loaded = richtext::loadFlatRtfd(*data.rtfd, *document);
    if (!loaded)
        fillPlain(*document, data.text, font);
    else if (!data.collapsed.value_or(false) && (!m_note.m_app || m_note.m_app->notesShown()))
        attachments::decodeAhead(*document); // while the other windows are built

    QTextCharFormat typing;
    typing.setFont(font);
    typing.setForeground(QColor(Qt::black));
    QTextCursor start(document);
    textView->setTextCursor(start);
    textView->setCurrentCharFormat(typing);
    document->clearUndoRedoStacks();
    document->setModified(false);

    if (loaded) {
        // The stored bytes are this very content: the first save keeps them
        // as they are instead of writing them anew.
        m_cachedText = richtext::plainText(*document);
        m_cachedRtfd = data.rtfd;
        m_cacheValid = true;
    }
    const QString plain = loaded ? m_cachedText : richtext::plainText(*document);
    // Only the display changes: the text and its line breaks stay as they are.
    textView->setWordWrapMode(hasLongUnbrokenRun(plain)
                                  ? QTextOption::WrapAnywhere
                                  : QTextOption::WrapAtWordBoundaryOrAnywhere);
    updateWindowTitle(plain);
}

void NoteContent::replaceData(const NoteData& data)
{
    NoteData& own = m_note.m_data;
    NoteView& view = *m_note.m_view;
    NotePlacement& placement = *m_note.m_placement;
    const NoteData old = own;
    own.text = data.text;
    own.rtfd = data.rtfd;
    own.colorIndex = data.colorIndex;
    own.fontName = data.fontName;
    own.fontSize = data.fontSize;
    own.translucent = data.translucent;
    own.reminder = data.reminder;
    if (old.reminder != data.reminder)
        view.updateBell();
    own.allWorkspaces = data.allWorkspaces;
    own.windowLevel = data.windowLevel;
    own.textLocked = data.textLocked;
    if (old.text != data.text || old.rtfd != data.rtfd || old.fontName != data.fontName ||
        old.fontSize != data.fontSize)
        refillKeepingPlace();
    if (old.colorIndex != data.colorIndex)
        view.applyColor();
    if (old.translucent != data.translucent)
        view.applyTranslucency();
    if (old.textLocked != data.textLocked)
        view.applyTextLock();
    if (old.windowLevel != data.windowLevel || old.allWorkspaces != data.allWorkspaces)
        placement.applyStays();
    if (data.collapsed.value_or(false) != m_note.isCollapsed())
        m_note.setCollapsed(data.collapsed.value_or(false), false);
    else if (m_note.isCollapsed() && view.titleLabel())
        view.titleLabel()->setFullText(firstLine());
    else if (m_note.isCollapsed())
        m_note.m_header->update();
    own.collapsed = data.collapsed;
    own.expandedHeight = data.expandedHeight;
    const bool moved = !storemerge::sameFrame(old, data);
    placement.setFrame(QRectF(data.x, data.y, std::max(data.w, NoteController::minW), data.h),
                       false);
    const QRectF f = placement.frame();
    own.x = f.x();
    own.y = f.y();
    own.w = f.width();
    own.h = f.height();
    if (moved)
        placement.showWholeOnScreen();
}

void NoteContent::refillKeepingPlace()
{
    // The record is already the new one: the change notices the filling
    // sends are not edits. Whoever is typing here keeps the cursor, the
    // selection and the scroll position, as far as the new text reaches.
    QTextEdit* textView = m_note.m_textView;
    const int anchor = textView->textCursor().anchor();
    const int position = textView->textCursor().position();
    const QString wasText = textView->document()->toRawText();
    const int scrolled = textView->verticalScrollBar()->value();
    m_filling = true;
    fillDocument();
    m_filling = false;
    const QString nowText = textView->document()->toRawText();
    const int end = std::max(0, textView->document()->characterCount() - 1);
    const auto mapped = [&](int position) {
        return std::min(richtext::positionAfterReplace(wasText, nowText, position), end);
    };
    QTextCursor now(textView->document());
    now.setPosition(mapped(anchor));
    now.setPosition(mapped(position), QTextCursor::KeepAnchor);
    textView->setTextCursor(now);
    textView->verticalScrollBar()->setValue(scrolled);
    m_note.m_data.text = richtext::plainText(*textView->document());
    m_note.m_view->updateSizeLabel();
}

NoteData NoteContent::snapshot() const
{
    if (!m_cacheValid) {
        const QTextDocument& document = *m_note.m_textView->document();
        m_cachedText = richtext::plainText(document);
        m_cachedRtfd = richtext::toFlatRtfd(document);
        ++m_serializations;
        m_cacheValid = true;
    }
    NoteData copy = m_note.m_data;
    copy.text = m_cachedText;
    copy.rtfd = m_cachedRtfd;
    return copy;
}

std::size_t NoteContent::pendingSnapshotBytes() const
{
    if (m_cacheValid)
        return 0;
    const std::optional<QByteArray>& last = m_cachedRtfd ? m_cachedRtfd : m_note.m_data.rtfd;
    return last ? std::size_t(last->size()) : 0;
}

QString NoteContent::firstLine() const
{
    return notetitle::firstLine(richtext::plainText(*m_note.m_textView->document()));
}

bool NoteContent::isSpellMarking() const
{
    const auto* spelling = static_cast<NoteTextEdit*>(m_note.m_textView)->spellHighlighter();
    return spelling && spelling->isMarking();
}

void NoteContent::textDidChange()
{
    if (m_filling || isSpellMarking())
        return;
    NoteData& data = m_note.m_data;
    data.text = richtext::plainText(*m_note.m_textView->document());
    m_textChangedAt = QDateTime::currentDateTimeUtc();
    updateWindowTitle(data.text);
    if (m_note.m_app)
        m_note.m_app->noteChanged();
}

void NoteContent::updateWindowTitle(const QString& plainText)
{
    // What the taskbar and the task switcher show when the note appears there.
    const QString title = notetitle::firstLine(plainText);
    if (m_note.m_window->windowTitle() != title)
        m_note.m_window->setWindowTitle(title);
}
