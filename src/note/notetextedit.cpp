#include "notetextedit.h"

#include "notescrollbar.h"

#include "attachments.h"
#include "richtext.h"
#include "rtf.h"
#include "speller.h"
#include "spellhighlighter.h"
#include "textlists.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace {

// Local files that hold a picture Qt can read.
QList<QString> pictureFiles(const QMimeData* source)
{
    QList<QString> files;
    if (!source->hasUrls())
        return files;
    for (const QUrl& url : source->urls()) {
        if (!url.isLocalFile())
            return {};
        const QString path = url.toLocalFile();
        if (QImageReader(path).canRead())
            files.append(path);
        else
            return {}; // mixed drops go the ordinary way
    }
    return files;
}

QString uniqueName(const QTextDocument& document, const QString& wanted)
{
    QSet<QString> taken;
    for (const Attachment& a : attachments::all(document))
        taken.insert(a.fileName);
    if (!taken.contains(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int i = 2;; ++i) {
        const QString name = base + u' ' + QString::number(i) + suffix;
        if (!taken.contains(name))
            return name;
    }
}

const QStringList& rtfMimeTypes()
{
    static const QStringList types{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};
    return types;
}

// Positions and formats of the attachments in a document, in text order.
std::vector<std::pair<int, QTextImageFormat>> attachmentPositions(const QTextDocument& document)
{
    std::vector<std::pair<int, QTextImageFormat>> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!attachments::find(document, format))
                continue;
            // Equal neighbouring objects share one fragment, one character each.
            for (int i = 0; i < fragment.length(); ++i)
                found.emplace_back(fragment.position() + i, format);
        }
    }
    return found;
}

} // namespace

NoteTextEdit::NoteTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    // A scroll bar that takes room from the view makes every note that
    // overflows lay its text out twice, once at each width: the scroller lies
    // over the text's margin instead, as on a Mac.
    // It is made once the text first outgrows the view: most notes never do.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &NoteTextEdit::followScrollRange);
    // Text inset of 8 horizontally and 6 vertically: 6 all round from the
    // document, 2 more at the sides from the viewport.
    document()->setDocumentMargin(6);
    setViewportMargins(2, 0, 2, 0);
    // Typing grows a note slowly: looking once the edit is done is soon enough.
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { keepLayoutBounded(); }, Qt::QueuedConnection);
    });
}

void NoteTextEdit::keepLayoutBounded(qsizetype incoming)
{
    QTextDocument* doc = document();
    const QSizeF page = doc->pageSize();
    if (page.width() <= 0)
        return; // not laid out before the view has a width
    // Every character on a line of its own, and lines of at least 100 pixels
    // (text in larger runs than the note's font): a generous upper bound.
    const qint64 lineHeight = std::max(fontMetrics().lineSpacing(), 100);
    const bool mayBeTall =
        (qint64(doc->characterCount()) + incoming) * lineHeight > qint64(boundedPageHeight);
    // Once bounded, for good: an undo can bring the text back in one step.
    if (mayBeTall && page.height() != boundedPageHeight)
        doc->setPageSize(QSizeF(page.width(), boundedPageHeight));
}

void NoteTextEdit::followScrollRange()
{
    QScrollBar* position = verticalScrollBar();
    const bool needed = position->maximum() > position->minimum();
    if (!m_scroller) {
        if (!needed)
            return;
        m_scroller = new NoteScrollBar(this);
        connect(position, &QScrollBar::valueChanged, m_scroller, &QScrollBar::setValue);
        connect(m_scroller, &QScrollBar::valueChanged, position, &QScrollBar::setValue);
        placeScroller();
    }
    m_scroller->setPageStep(position->pageStep());
    m_scroller->setSingleStep(position->singleStep());
    m_scroller->setRange(position->minimum(), position->maximum());
    m_scroller->setValue(position->value());
    m_scroller->setVisible(needed);
}

void NoteTextEdit::placeScroller()
{
    const int scrollerWidth = m_scroller->sizeHint().width();
    m_scroller->setGeometry(width() - scrollerWidth, 0, scrollerWidth, height());
}

void NoteTextEdit::resizeEvent(QResizeEvent* event)
{
    const bool bounded = document()->pageSize().height() == boundedPageHeight;
    // Qt sets the page to the new width and an unbounded height.
    QTextEdit::resizeEvent(event);
    const QSizeF page = document()->pageSize();
    if (bounded && page.height() != boundedPageHeight)
        document()->setPageSize(QSizeF(page.width(), boundedPageHeight));
    else
        keepLayoutBounded();
    if (m_scroller)
        placeScroller();
    followScrollRange();
}

bool NoteTextEdit::focusNextPrevChild(bool next)
{
    // Tab at the start of a list item changes the item's level (keyPressEvent);
    // anywhere else it leaves the text for the top bar's buttons.
    const QTextCursor cursor = textCursor();
    if (!isReadOnly() && !cursor.hasSelection() && cursor.atBlockStart() &&
        cursor.block().textList())
        return false;
    return QTextEdit::focusNextPrevChild(next);
}

void NoteTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QTextCursor cursor = textCursor();
    bool handled = false;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Tab:
            handled =
                !(event->modifiers() & Qt::ShiftModifier) && textlists::changeLevel(cursor, 1);
            break;
        case Qt::Key_Backtab:
            handled = textlists::changeLevel(cursor, -1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handled =
                !(event->modifiers() & Qt::ShiftModifier) && textlists::endListAtEmptyItem(cursor);
            break;
        default:
            break;
        }
    }
    if (handled) {
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
    cursor = textCursor();
    if (event->text() == QLatin1String(" "))
        textlists::autoFormat(cursor);
    else if (modifiers == Qt::NoModifier &&
             (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        textlists::untickNewItem(cursor);
}

QTextBlock NoteTextEdit::checkBoxAt(const QPoint& pos) const
{
    const QTextBlock block = cursorForPosition(pos).block();
    if (block.textList() == nullptr ||
        block.blockFormat().marker() == QTextBlockFormat::MarkerType::NoMarker)
        return {};
    // The box stands in the indent left of the item's first line.
    const QRect start = cursorRect(QTextCursor(block));
    const qreal indent = document()->indentWidth();
    if (pos.y() < start.top() || pos.y() > start.bottom() || pos.x() >= start.left() ||
        pos.x() < start.left() - indent)
        return {};
    return block;
}

void NoteTextEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isReadOnly()) {
        const QTextBlock box = checkBoxAt(event->position().toPoint());
        if (box.isValid() && textlists::toggleChecked(box)) {
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

QMimeData* NoteTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QTextEdit::createMimeDataFromSelection();

    // Qt's own data lists a fixed set of formats and hides any added to it, so
    // the data is made here in full. Its HTML names a picture only by its URL in
    // this document: notes read the flat RTFD, other programs the RTF.
    const QTextDocumentFragment fragment(cursor);
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());

    // A fragment copies the formats whole, the attachment property included.
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(fragment);
    if (const std::optional<QByteArray> flat = richtext::toFlatRtfd(copy))
        data->setData(QString::fromLatin1(rtfdMimeType), *flat);
    data->setData(rtfMimeTypes().constFirst(), rtf::write(copy, rtf::Pictures::Embedded).rtf);
    return data;
}

bool NoteTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (source->hasFormat(QString::fromLatin1(rtfdMimeType)))
        return true;
    for (const QString& type : rtfMimeTypes()) {
        if (source->hasFormat(type))
            return true;
    }
    return source->hasImage() || !pictureFiles(source).isEmpty() ||
           QTextEdit::canInsertFromMimeData(source);
}

void NoteTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Qt checks before it calls this; a caller of its own might not.
    if (isReadOnly())
        return;
    // Richest first: our own flat RTFD, then RTF from other programs. Data that
    // cannot be read falls through to the next form.
    // Before the text arrives: laid out at once, it may be too tall for Qt.
    keepLayoutBounded(std::max(source->text().size(), source->html().size()));
    const QString rtfd = QString::fromLatin1(rtfdMimeType);
    if (source->hasFormat(rtfd)) {
        QTextDocument incoming;
        if (richtext::loadFlatRtfd(source->data(rtfd), incoming)) {
            insertDocument(incoming);
            return;
        }
    }
    for (const QString& type : rtfMimeTypes()) {
        if (!source->hasFormat(type))
            continue;
        QTextDocument incoming;
        if (rtf::read(source->data(type), incoming)) {
            insertDocument(incoming);
            return;
        }
    }

    QTextCursor cursor = textCursor();
    const QList<QString> files = pictureFiles(source);
    if (!files.isEmpty()) {
        cursor.beginEditBlock();
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString name = uniqueName(*document(), QFileInfo(path).fileName());
            attachments::insert(cursor, Attachment{name, file.readAll()});
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if (source->hasImage() && !source->hasText()) {
        // Raw picture data (a screenshot): keep it as PNG.
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) {
            const QString name = uniqueName(*document(), QStringLiteral("Pasted Graphic.png"));
            attachments::insert(cursor, Attachment{name, bytes});
            setTextCursor(cursor);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

void NoteTextEdit::insertDocument(const QTextDocument& incoming)
{
    const std::vector<std::pair<int, QTextImageFormat>> pictures = attachmentPositions(incoming);
    keepLayoutBounded(incoming.characterCount());
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int start = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&incoming));
    // Each picture again through attachments::insert: this document then knows
    // how to show it, under an address of its own.
    for (const auto& [position, format] : pictures) {
        const std::optional<Attachment> attachment = attachments::find(incoming, format);
        QTextCursor picture(document());
        picture.setPosition(start + position);
        picture.setPosition(start + position + 1, QTextCursor::KeepAnchor);
        if (attachment && picture.selectedText() == QString(QChar::ObjectReplacementCharacter))
            attachments::insert(picture, *attachment, QSizeF(format.width(), format.height()));
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NoteTextEdit::startSpellChecking(Speller* speller)
{
    // Without a dictionary there is nothing to mark (the program loads one
    // once the notes are shown, or checking is off): the owner calls again
    // when the speller has one.
    if (m_spelling || !speller->isActive())
        return;
    // Known before it first marks: the note tells its marking from edits.
    m_spelling = new SpellHighlighter(this, speller);
    m_spelling->attach();
}

QMenu* NoteTextEdit::createContextMenu(QPoint pos)
{
    // The standard menu wants document coordinates (for a link under the mouse).
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QMenu* standard = createStandardContextMenu(pos + scrolled);
    if (!m_spelling || isReadOnly())
        return standard;
    const int position = cursorForPosition(pos).position();
    const std::optional<spellwords::Word> word = m_spelling->misspeltWordAt(position);
    if (!word)
        return standard;

    Speller* speller = m_spelling->speller();
    QTextCursor range(document());
    range.setPosition(int(word->start));
    range.setPosition(int(word->start + word->length), QTextCursor::KeepAnchor);
    const QString text = range.selectedText();

    QAction* first = standard->actions().isEmpty() ? nullptr : standard->actions().constFirst();
    QList<QAction*> rows;
    const QStringList suggestions = speller->suggestions(text);
    for (const QString& suggestion : suggestions) {
        auto* action = new QAction(suggestion, standard);
        // The word keeps its formatting: only its letters are replaced.
        connect(action, &QAction::triggered, this, [this, range, suggestion] {
            QTextCursor cursor = range;
            cursor.insertText(suggestion);
            setTextCursor(cursor);
        });
        rows.append(action);
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(tr("No Guesses Found"), standard);
        none->setEnabled(false);
        rows.append(none);
    }
    auto* separator = new QAction(standard);
    separator->setSeparator(true);
    rows.append(separator);
    auto* add = new QAction(tr("Add to Dictionary"), standard);
    connect(add, &QAction::triggered, speller, [speller, text] { speller->addToDictionary(text); });
    rows.append(add);
    auto* ignore = new QAction(tr("Ignore Spelling"), standard);
    connect(ignore, &QAction::triggered, speller, [speller, text] { speller->ignore(text); });
    rows.append(ignore);
    auto* separatorAfter = new QAction(standard);
    separatorAfter->setSeparator(true);
    rows.append(separatorAfter);
    standard->insertActions(first, rows);
    return standard;
}

void NoteTextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // Not exec(): the note may be removed while the menu is open, which then
    // goes with this view.
    QMenu* menu = createContextMenu(event->pos());
    menu->setParent(this, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
