#include "spellhighlighter.h"

#include "speller.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// Idle checking gives the event loop back after this long.
constexpr qint64 idleSliceMs = 4;

// The stretches of a paragraph that are links, in block positions.
std::vector<std::pair<int, int>> linkRanges(const QTextBlock& block)
{
    std::vector<std::pair<int, int>> links;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.isValid() && fragment.charFormat().isAnchor()) {
            const int from = fragment.position() - block.position();
            links.emplace_back(from, from + fragment.length());
        }
    }
    return links;
}

bool overlapsLink(const spellwords::Word& word, const std::vector<std::pair<int, int>>& links)
{
    return std::any_of(links.begin(), links.end(), [&word](const auto& link) {
        return word.start < link.second && word.start + word.length > link.first;
    });
}

} // namespace

SpellHighlighter::SpellHighlighter(QTextEdit* edit, Speller* speller)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr))
    , m_edit(edit)
    , m_speller(speller)
{
    // Parented afterwards: given a text edit as parent, the highlighter would
    // take its document at once, before the note knows it is marking.
    setParent(edit);
    m_format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    m_format.setUnderlineColor(QColor(0xE0, 0x20, 0x20));

    m_visibleTimer.setSingleShot(true);
    m_visibleTimer.setInterval(0);
    connect(&m_visibleTimer, &QTimer::timeout, this, &SpellHighlighter::checkVisible);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleDelayMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &SpellHighlighter::checkWhileIdle);

    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SpellHighlighter::scheduleVisible);
    connect(edit->document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_marking)
            scheduleVisible();
    });
    connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &SpellHighlighter::scheduleVisible);
    if (speller)
        connect(speller, &Speller::changed, this, &SpellHighlighter::restart);
}

void SpellHighlighter::attach()
{
    setDocument(m_edit->document());
    // At once, rather than in the pass Qt schedules for a new document, so that
    // the pass is known as marking.
    markAll();
    scheduleVisible();
}

void SpellHighlighter::markAll()
{
    const QScopedValueRollback marking(m_marking, true);
    rehighlight();
}

void SpellHighlighter::restart()
{
    // Every paragraph is looked at again: the visible ones now, the rest later.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserState(Unchecked);
    m_visibleTo = -1;
    markAll();
    scheduleVisible();
}

void SpellHighlighter::scheduleVisible()
{
    m_visibleTimer.start();
    m_idleTimer.start();
}

void SpellHighlighter::checkVisible()
{
    if (!m_edit || !m_edit->isVisible())
        return;
    const QRect area = m_edit->viewport()->rect();
    m_visibleFrom = m_edit->cursorForPosition(area.topLeft()).position();
    m_visibleTo = m_edit->cursorForPosition(area.bottomRight()).position();
    // While the layout is still settling, the corners can come back in any order.
    if (m_visibleFrom > m_visibleTo)
        std::swap(m_visibleFrom, m_visibleTo);
    for (QTextBlock block = document()->findBlock(m_visibleFrom);
         block.isValid() && block.position() <= m_visibleTo; block = block.next()) {
        if (block.userState() != Checked)
            check(block);
    }
}

void SpellHighlighter::checkWhileIdle()
{
    QElapsedTimer slice;
    slice.start();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() == Checked)
            continue;
        if (slice.elapsed() >= idleSliceMs) {
            // More to do: carry on as soon as the events waiting now are served.
            QTimer::singleShot(0, this, &SpellHighlighter::checkWhileIdle);
            return;
        }
        check(block);
    }
}

void SpellHighlighter::checkAll()
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() != Checked)
            check(block);
    }
}

bool SpellHighlighter::hasUncheckedBlocks() const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() != Checked)
            return true;
    }
    return false;
}

void SpellHighlighter::check(const QTextBlock& block)
{
    // Only this paragraph: Qt goes on to the next ones while their state changes.
    const QScopedValueRollback forced(m_forcedBlock, block.blockNumber());
    const QScopedValueRollback marking(m_marking, true);
    rehighlightBlock(block);
}

void SpellHighlighter::highlightBlock(const QString& text)
{
    const QTextBlock block = currentBlock();
    const int from = block.position();
    const bool onScreen = from <= m_visibleTo && from + block.length() >= m_visibleFrom;
    if (block.blockNumber() != m_forcedBlock && !onScreen && currentBlockState() != Checked) {
        // Off screen and never looked at: later, and no marks meanwhile.
        setCurrentBlockState(Unchecked);
        return;
    }
    setCurrentBlockState(Checked);
    if (!m_speller || !m_speller->isActive())
        return;
    const std::vector<std::pair<int, int>> links = linkRanges(block);
    for (const spellwords::Word& word : spellwords::wordsToCheck(text)) {
        if (overlapsLink(word, links) || m_speller->isCorrect(text.mid(word.start, word.length)))
            continue;
        setFormat(int(word.start), int(word.length), m_format);
    }
}

std::optional<spellwords::Word> SpellHighlighter::misspeltWordAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !m_speller || !m_speller->isActive())
        return std::nullopt;
    const int offset = position - block.position();
    const std::vector<std::pair<int, int>> links = linkRanges(block);
    const QString text = block.text();
    for (const spellwords::Word& word : spellwords::wordsToCheck(text)) {
        if (offset < word.start || offset > word.start + word.length)
            continue;
        if (overlapsLink(word, links) || m_speller->isCorrect(text.mid(word.start, word.length)))
            return std::nullopt;
        return spellwords::Word{block.position() + word.start, word.length};
    }
    return std::nullopt;
}
