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
#include <memory>

namespace {

// Idle checking gives the event loop back after this long.
constexpr qint64 idleSliceMs = 4;
// How often to look again whether Qt has laid the whole note out.
constexpr int layoutWaitMs = 50;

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

// What a paragraph's check found, kept with the paragraph (the document owns it).
struct CheckedWords final : QTextBlockUserData
{
    int revision = 0;
    int length = 0;
    quint64 generation = 0;
    std::vector<spellwords::Word> misspelt;
};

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
    connect(&m_visibleTimer, &QTimer::timeout, this, &SpellHighlighter::checkVisible);
    m_idleTimer.setSingleShot(true);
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
    ++m_generation;
    m_marksStale = true;
    scheduleVisible();
}

void SpellHighlighter::dropStaleMarks()
{
    if (!m_marksStale)
        return;
    m_marksStale = false;
    // Nothing counts as on screen for this pass: every old mark goes.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.setUserState(Unchecked);
    m_visibleTo = -1;
    markAll();
}

void SpellHighlighter::scheduleVisible()
{
    m_visibleTimer.start(0);
    m_idleTimer.start(idleDelayMs);
}

void SpellHighlighter::checkVisible()
{
    if (!m_edit || !m_edit->isVisible() || document()->pageSize().width() <= 0)
        return;
    if (document()->lastBlock().layout()->lineCount() == 0) {
        // Qt still lays the note out, in steps. A mark now would make it skip the
        // paragraphs of its next step, leaving them blank for good: wait.
        m_visibleTimer.start(layoutWaitMs);
        return;
    }
    dropStaleMarks();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int top = m_edit->verticalScrollBar()->value();
    const int bottom = top + m_edit->viewport()->height();
    QTextBlock block = document()->findBlock(layout->hitTest(QPointF(0, top), Qt::FuzzyHit));
    if (!block.isValid())
        block = document()->begin();
    while (block.previous().isValid() && layout->blockBoundingRect(block).top() > top)
        block = block.previous();
    m_visibleFrom = block.position();
    m_visibleTo = m_visibleFrom;
    // Paragraph by paragraph, by their laid-out places: a corner's hit test can
    // land far beyond the view while Qt is still laying out a long note.
    for (; block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        if (block.layout()->lineCount() == 0 || rect.top() > bottom)
            break;
        m_visibleTo = block.position() + block.length();
        if (block.userState() != Checked)
            check(block);
    }
}

void SpellHighlighter::checkWhileIdle()
{
    if (!m_speller || !m_speller->isActive())
        return;
    QElapsedTimer slice;
    slice.start();
    QTextBlock block = document()->findBlockByNumber(m_idleResume);
    // Around the whole note once, starting where the last slice stopped.
    for (int left = document()->blockCount(); left > 0; --left, block = block.next()) {
        if (!block.isValid())
            block = document()->begin();
        if (remembered(block))
            continue;
        if (slice.elapsed() >= idleSliceMs) {
            // More to do: carry on as soon as the events waiting now are served.
            m_idleResume = block.blockNumber();
            m_idleTimer.start(0);
            return;
        }
        remember(block);
    }
}

void SpellHighlighter::checkAll()
{
    dropStaleMarks();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() != Checked)
            check(block);
    }
}

bool SpellHighlighter::hasUncheckedBlocks() const
{
    if (!m_speller || !m_speller->isActive())
        return false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (!remembered(block))
            return true;
    }
    return false;
}

std::vector<spellwords::Word> SpellHighlighter::knownMisspeltWords(const QTextBlock& block) const
{
    const std::vector<spellwords::Word>* words = remembered(block);
    return words ? *words : std::vector<spellwords::Word>{};
}

const std::vector<spellwords::Word>* SpellHighlighter::remembered(const QTextBlock& block) const
{
    const auto* data = dynamic_cast<const CheckedWords*>(block.userData());
    if (!data || data->generation != m_generation || data->revision != block.revision() ||
        data->length != block.length())
        return nullptr;
    return &data->misspelt;
}

const std::vector<spellwords::Word>& SpellHighlighter::remember(const QTextBlock& block)
{
    auto* data = dynamic_cast<CheckedWords*>(block.userData());
    if (!data) {
        auto owned = std::make_unique<CheckedWords>();
        data = owned.get();
        QTextBlock(block).setUserData(owned.release());
    }
    data->revision = block.revision();
    data->length = block.length();
    data->generation = m_generation;
    data->misspelt = misspeltWords(block);
    return data->misspelt;
}

std::vector<spellwords::Word> SpellHighlighter::misspeltWords(const QTextBlock& block) const
{
    std::vector<spellwords::Word> misspelt;
    if (!m_speller || !m_speller->isActive())
        return misspelt;
    const std::vector<std::pair<int, int>> links = linkRanges(block);
    const QString text = block.text();
    for (const spellwords::Word& word : spellwords::wordsToCheck(text)) {
        if (!overlapsLink(word, links) && !m_speller->isCorrect(text.mid(word.start, word.length)))
            misspelt.push_back(word);
    }
    return misspelt;
}

void SpellHighlighter::check(const QTextBlock& block)
{
    // Only this paragraph: Qt goes on to the next ones while their state changes.
    const QScopedValueRollback forced(m_forcedBlock, block.blockNumber());
    const QScopedValueRollback marking(m_marking, true);
    rehighlightBlock(block);
}

void SpellHighlighter::highlightBlock(const QString& /*text*/)
{
    const QTextBlock block = currentBlock();
    const int from = block.position();
    const bool onScreen = from <= m_visibleTo && from + block.length() >= m_visibleFrom;
    const bool asked = block.blockNumber() == m_forcedBlock;
    if (!asked && !onScreen && currentBlockState() != Checked) {
        // Off screen and never looked at: later, and no marks meanwhile.
        setCurrentBlockState(Unchecked);
        return;
    }
    setCurrentBlockState(Checked);
    if (!m_speller || !m_speller->isActive())
        return;
    // An edit or a change of formats (a link) is checked afresh; a paragraph
    // scrolled into view uses what the idle pass found.
    const std::vector<spellwords::Word>* known = asked ? remembered(block) : nullptr;
    for (const spellwords::Word& word : known ? *known : remember(block))
        setFormat(int(word.start), int(word.length), m_format);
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
