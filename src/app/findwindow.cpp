/*
 * Searches the notes as the user types and hands the chosen match to the m_reveal callback. A
 * change in the field runs refresh(), which fetches the notes from m_notes, folds those whose text
 * changed, searches them and rebuilds the list. m_rows is filled in step with the list's items, so
 * a row number from a click or a key finds its note and match in activate(). The rows hold rich
 * text, which ResultDelegate lays out only when it paints them.
 */
#include "findwindow.h"

#include "palette.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The line with the found words in bold, as rich text.
QString highlighted(const QString& line, const std::vector<notesearch::Range>& matches)
{
    // Needs the ranges in order of their start. They count characters of the raw line, so each
    // piece is cut first and escaped afterwards: "a<b cat" with the range 4, 3 gives "a&lt;b " and
    // then "cat" in bold.
    QString html;
    int at = 0;
    for (const notesearch::Range& range : matches) {
        if (range.start < at)
            continue; // overlaps the one before
        html += line.mid(at, range.start - at).toHtmlEscaped();
        html += u"<b>" + line.mid(range.start, range.length).toHtmlEscaped() + u"</b>";
        at = range.start + range.length;
    }
    return html + line.mid(at).toHtmlEscaped();
}

// Draws a row's rich text (its first line and the match line) beside its colour.
// Only the rows on screen are drawn, so typing never lays out every result.
class ResultDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString html = plain.text;
        // With the text taken out, the style draws just the background, selection and icon;
        // otherwise the raw markup would show beneath the rich text.
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &plain, widget);
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(2);
        document.setHtml(html);
        document.setTextWidth(textRect.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        // The document paints with the context's palette and knows nothing of selection, so the
        // highlighted text colour has to be put in as its plain Text colour.
        context.palette.setColor(
            QPalette::Text,
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->save();
        painter->translate(textRect.topLeft());
        // The painter's origin now lies at the text's corner, so the clip is the same rectangle
        // moved to 0, 0. It cuts off lines that are too long or too many for the row.
        painter->setClipRect(textRect.translated(-textRect.topLeft()));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override
    {
        // As wide as the list: a row's markup is much longer than what it shows,
        // and the lines are cut to the row anyway.
        Q_UNUSED(index)
        return {1, 2 * option.fontMetrics.lineSpacing() + 8};
    }
};

} // namespace

FindWindow::FindWindow(Provider notes, Reveal reveal, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_notes(std::move(notes))
    , m_reveal(std::move(reveal))
{
    setWindowTitle(tr("Find in Notes"));
    // A fixed size: the window manager then draws no resize handle along the
    // bottom edge, and the rows scroll.
    setFixedSize(420, 360);
    auto* layout = new QVBoxLayout(this);
    m_field = new QLineEdit;
    m_field->setPlaceholderText(tr("Search the notes"));
    m_field->setClearButtonEnabled(true);
    m_field->setAccessibleName(tr("Search the notes"));
    // The arrow and Return keys have to be caught before the field handles them, as the focus
    // stays there while the user walks the results.
    m_field->installEventFilter(this);
    m_noMatches = new QLabel;
    m_noMatches->setWordWrap(true);
    // The message quotes what was typed; as plain text, a typed "<b>" is shown and not taken for
    // markup.
    m_noMatches->setTextFormat(Qt::PlainText);
    m_noMatches->hide();
    m_results = new QListWidget;
    m_results->setAccessibleName(tr("Notes found"));
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setUniformItemSizes(true);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_results->setItemDelegate(new ResultDelegate(m_results));
    m_results->setIconSize(QSize(16, 16));
    layout->addWidget(m_field);
    layout->addWidget(m_noMatches);
    layout->addWidget(m_results, 1);

    connect(m_field, &QLineEdit::textChanged, this, &FindWindow::refresh);
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { activate(m_results->row(item)); });
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { activate(m_results->row(item)); });
}

QRect FindWindow::placement(const QSize& size, const QRect& available)
{
    // Bounding the size first keeps both differences below from going negative, so the corner
    // cannot fall left of or above the free area. A frame of 428 by 396 on a free area of 1920 by
    // 1040 at 0, 0 opens at x = 1492 / 2 = 746 and y = 644 / 3 = 214.
    const QSize fitted = size.boundedTo(available.size());
    const int x = available.left() + (available.width() - fitted.width()) / 2;
    const int y = available.top() + (available.height() - fitted.height()) / 3;
    return {QPoint(x, y), fitted};
}

void FindWindow::present(const QString& text)
{
    m_field->setText(text);
    // setText() emits textChanged only for a different text. With the same words as last time,
    // this call is what picks up notes edited since.
    refresh();
    // A window that is already open stays where the user has put it.
    if (!isVisible()) {
        // On the screen with the pointer, wholly: the window manager's own
        // choice may leave the bottom under the screen's edge.
        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // Room for the window manager's title bar and borders, unknown
            // before the first showing.
            const QMargins frame = isWindow() && frameGeometry() != geometry()
                                       ? QMargins(geometry().left() - frameGeometry().left(),
                                                  geometry().top() - frameGeometry().top(),
                                                  frameGeometry().right() - geometry().right(),
                                                  frameGeometry().bottom() - geometry().bottom())
                                       : QMargins(4, 32, 4, 4);
            // placement() works with the outer rectangle, frame included, while setGeometry()
            // takes the inner one; hence the margins are added and then removed.
            const QRect outer = placement(size().grownBy(frame), screen->availableGeometry());
            setGeometry(outer.marginsRemoved(frame));
        }
    }
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
}

void FindWindow::refresh()
{
    const std::vector<Source> sources = m_notes ? m_notes() : std::vector<Source>{};
    QSet<QUuid> present;
    for (const Source& source : sources) {
        present.insert(source.id);
        // Adds an empty entry for a note not met before. Its folded.from is empty, which makes the
        // test below fold it even when the note has no text.
        Cached& cached = m_cache[source.id];
        // Texts are shared, not copied: an unchanged note is the same data.
        const bool same = cached.text.constData() == source.text.constData() &&
                          cached.text.size() == source.text.size();
        if (cached.folded.from.empty() || (!same && cached.text != source.text)) {
            cached.text = source.text;
            cached.folded = notesearch::fold(source.text);
        }
    }
    // Drops notes that the provider no longer lists, so the cache does not grow with deleted ones.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = present.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    // Only now: inserting above may move the cached values.
    std::vector<notesearch::Note> notes;
    // Built in the order of sources, so that hit.note can serve as an index into sources further
    // down.
    notes.reserve(sources.size());
    for (const Source& source : sources)
        notes.push_back({&m_cache.find(source.id)->folded, source.text, source.changed});

    const std::vector<notesearch::Hit> hits = notesearch::search(m_field->text(), notes, maxRows);
    m_results->clear();
    m_rows.clear();
    for (const notesearch::Hit& hit : hits) {
        if (int(m_rows.size()) >= maxRows)
            break;
        const Source& source = sources[std::size_t(hit.note)];
        m_rows.emplace_back(source.id, hit.first.start, hit.first.length);
        QIcon& swatch = m_swatches[source.colorIndex];
        if (swatch.isNull())
            swatch = Palette::swatch(Palette::color(source.colorIndex));
        // The ranges belong to the whole line, but may safely run past the cut at 200: for a range
        // 195, 10 mid() yields the 5 characters left, and the rest after 205 is empty.
        auto* item =
            new QListWidgetItem(swatch,
                                u"<b>" + hit.firstLine.left(200).toHtmlEscaped() + u"</b><br>" +
                                    highlighted(hit.matchLine.left(200), hit.lineMatches),
                                m_results);
        // The item's own text is markup; screen readers get the plain words instead.
        item->setData(Qt::AccessibleTextRole,
                      QString(hit.firstLine + u": " + hit.matchLine.left(200)));
    }
    // The best hit is chosen from the start, so Return opens it without any arrow key.
    if (m_results->count() > 0)
        m_results->setCurrentRow(0);
    const QString looked = m_field->text().trimmed();
    // A field that is empty or holds only spaces is not a failed search and shows no message.
    const bool none = hits.empty() && !looked.isEmpty();
    if (none)
        m_noMatches->setText(tr("No notes contain “%1”.").arg(looked));
    m_noMatches->setVisible(none);
}

void FindWindow::activate(int row)
{
    // With no rows the window stays open and nothing is revealed.
    if (m_rows.empty())
        return;
    if (row < 0 || row >= int(m_rows.size()))
        row = 0;
    // Copied out of m_rows, so the values hold even if closing or revealing leads to a new search
    // that clears it.
    const auto [id, start, length] = m_rows[std::size_t(row)];
    close();
    if (m_reveal)
        m_reveal(id, start, length);
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down in the field walk the results; Return opens the chosen one.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = m_results->count();
        switch (key->key()) {
        case Qt::Key_Down:
            // Both directions stop at the ends instead of wrapping: with 3 rows and row 2 current,
            // min(3, 2) stays at 2. The key is swallowed even when the list is empty.
            if (count > 0)
                m_results->setCurrentRow(std::min(m_results->currentRow() + 1, count - 1));
            return true;
        case Qt::Key_Up:
            if (count > 0)
                m_results->setCurrentRow(std::max(m_results->currentRow() - 1, 0));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // currentRow() is -1 when no row is current, which activate() turns into the first
            // row.
            activate(m_results->currentRow());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
