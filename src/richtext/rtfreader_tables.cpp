// Tables: rows (\trowd, \cellx, \row), their cells (\intbl, \cell) and tables
// inside cells, which become lines of the cell's text. Cells are read into a
// scratch document, one at a time, and the table is built once its last row is known.

#include "rtfreader_p.h"

#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <climits>

namespace rtf::reader {
namespace {

void inTable(Reader& r, const Word& w)
{
    r.top().para.intbl = w.on();
}

void tableDepth(Reader& r, const Word& w)
{
    r.top().para.itap = std::clamp(w.param, 0, 1000);
}

void rowDefinition(Reader& r, const Word&)
{
    r.m_rowEdges.clear();
}

void cellEdge(Reader& r, const Word& w)
{
    if (r.m_rowEdges.size() < static_cast<std::size_t>(kMaxColumns))
        r.m_rowEdges.push_back(std::clamp(w.param, -rtf::maxCellEdge, rtf::maxCellEdge));
}

void cell(Reader& r, const Word&)
{
    r.endCell();
}

void row(Reader& r, const Word&)
{
    r.endRow();
}

// A nested table's cells are kept apart by tabs...
void nestedCell(Reader& r, const Word&)
{
    r.flushBytes();
    if (r.m_pendingCellTab)
        r.emitChar(u'\t');
    r.m_pendingCellTab = true;
}

// ...and its rows are lines of the cell.
void nestedRow(Reader& r, const Word&)
{
    r.m_pendingCellTab = false;
    r.endParagraph();
}

// Of a nested row's definition only its end matters.
void nestedRowDefinition(Reader& r, const Word&)
{
    r.top().dest = Dest::NestTableProps;
}

constexpr KeywordRow kRows[] = {
    {"intbl", inText, inTable},
    {"itap", inText, tableDepth},
    {"trowd", inText, rowDefinition},
    {"cellx", inText, cellEdge},
    {"cell", inText, cell},
    {"row", inText, row},
    {"nestcell", inText, nestedCell},
    {"nestrow", inText | in(Dest::NestTableProps), nestedRow},
    {"nesttableprops", inText, nestedRowDefinition, 0, true},
};

int blockCount(const QTextTableCell& cell)
{
    int count = 0;
    for (QTextBlock b = cell.firstCursorPosition().block();
         b.isValid() && b.position() <= cell.lastPosition(); b = b.next())
        ++count;
    return count;
}

// A fragment that starts with a list item goes in after the cell's empty block
// rather than into it; the item then takes that block's place. A fragment that
// went into the block (its empty paragraphs included) is left whole.
void dropEmptyFirstBlock(const QTextTableCell& cell, int fragmentBlocks)
{
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock second = first.next();
    if (first.length() > 1 || first.textList() != nullptr || !second.isValid() ||
        second.position() > cell.lastPosition() || blockCount(cell) <= fragmentBlocks)
        return;
    QTextCursor cursor(first);
    cursor.setBlockFormat(second.blockFormat());
    if (QTextList* list = second.textList())
        list->add(first);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The cells' right edges as a row gives them, one per cell, rising.
std::vector<int> cellEdges(const TableRow& row)
{
    const std::size_t cells = std::min<std::size_t>(row.cells.size(), kMaxColumns);
    std::vector<int> edges(cells);
    int previous = INT_MIN / 2;
    for (std::size_t i = 0; i < cells; ++i) {
        int edge = i < row.edges.size() ? row.edges[i] : previous + 1440;
        if (i == 0 && i >= row.edges.size())
            edge = 1440;
        edges[i] = std::max(edge, previous + 1);
        previous = edges[i];
    }
    return edges;
}

// Widths in proportion to the edges, the first column measured from the left
// margin (or given one inch when its edge is not right of it).
QTextTableFormat tableFormat(const std::vector<int>& columns, bool spans)
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    if (spans) {
        QList<QTextLength> widths;
        double previous = columns.front() > 0 ? 0 : columns.front() - 1440;
        const double total = columns.back() - previous;
        for (const int edge : columns) {
            widths.append(
                QTextLength(QTextLength::PercentageLength, (edge - previous) / total * 100));
            previous = edge;
        }
        format.setColumnWidthConstraints(widths);
    }
    return format;
}

} // namespace

std::span<const KeywordRow> tableKeywords()
{
    return kRows;
}

// Follows the paragraph state into or out of a table before content is added.
void Reader::syncTable()
{
    const bool wanted = top().para.tableDepth() > 0;
    if (wanted == m_inTable)
        return;
    flushText();
    if (wanted)
        startTable();
    else
        finishTable();
}

void Reader::startTable()
{
    m_inTable = true;
    m_outerCursor = m_cursor;
    m_outerLists = std::move(m_lists);
    m_lists.clear();
    m_rows.clear();
    m_rowCells.clear();
    resetScratch();
}

QTextDocument& Reader::scratch()
{
    // Most notes hold no table: not every reading pays for a second document.
    if (!m_scratchDocument) {
        m_scratchDocument = std::make_unique<QTextDocument>();
        m_scratchDocument->setUndoRedoEnabled(false);
    }
    return *m_scratchDocument;
}

void Reader::resetScratch()
{
    scratch().clear();
    m_cursor = QTextCursor(&scratch());
    m_lists.clear();
    m_listText.clear();
}

// Moves what the scratch document holds into a cell of the row; false when it
// holds nothing but white space.
bool Reader::takeScratchCell()
{
    flushText();
    if (scratch().blockCount() <= 1 && scratch().toRawText().trimmed().isEmpty())
        return false;
    takeCell();
    return true;
}

void Reader::takeCell()
{
    QTextBlockFormat first = scratch().begin().blockFormat();
    first.setObjectIndex(-1);
    m_rowCells.push_back(
        TableCell{QTextDocumentFragment(&scratch()), first, scratch().blockCount()});
    resetScratch();
}

void Reader::endCell()
{
    syncTable();
    if (!m_inTable) {
        // A cell outside any table: its neighbours are kept apart by a tab.
        flushBytes();
        if (m_pendingCellTab)
            emitChar(u'\t');
        m_pendingCellTab = true;
        return;
    }
    flushText();
    finishBlock(top().para);
    takeCell();
}

void Reader::endRow()
{
    syncTable();
    if (!m_inTable) {
        m_pendingCellTab = false;
        endParagraph();
        return;
    }
    (void)takeScratchCell();
    // A row without its own definition repeats the one before.
    if (m_rowEdges.empty() && !m_rows.empty())
        m_rowEdges = m_rows.back().edges;
    m_rows.push_back(TableRow{std::move(m_rowCells), m_rowEdges});
    m_rowCells.clear();
}

// Builds the table read so far in the main document. Columns are the distinct
// cell edges of all rows, so a cell that spans the edges of its neighbours in
// other rows spans their columns.
void Reader::finishTable()
{
    flushText();
    if (takeScratchCell() || !m_rowCells.empty()) {
        m_rows.push_back(TableRow{std::move(m_rowCells), m_rowEdges});
        m_rowCells.clear();
    }
    m_inTable = false;
    m_cursor = m_outerCursor;
    m_lists = std::move(m_outerLists);
    m_outerLists.clear();
    std::vector<TableRow> rows = std::move(m_rows);
    m_rows.clear();
    std::erase_if(rows, [](const TableRow& row) { return row.cells.empty(); });
    if (rows.empty())
        return;

    std::vector<std::vector<int>> edges;
    std::vector<int> columns;
    std::size_t widest = 0;
    for (const TableRow& row : rows) {
        edges.push_back(cellEdges(row));
        columns.insert(columns.end(), edges.back().begin(), edges.back().end());
        widest = std::max(widest, edges.back().size());
    }
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const bool spans = columns.size() <= static_cast<std::size_t>(kMaxColumns);
    const int columnCount = static_cast<int>(spans ? columns.size() : widest);

    // A paragraph mark before the table only separates it from what comes before;
    // the table itself starts a new block.
    const QTextBlock block = m_cursor.block();
    if (m_cursor.atBlockStart() && block.length() <= 1 && block.previous().isValid() &&
        QTextCursor(block.previous()).currentFrame() == m_cursor.currentFrame())
        m_cursor.deletePreviousChar();
    QTextTable* table = m_cursor.insertTable(static_cast<int>(rows.size()), columnCount,
                                             tableFormat(columns, spans));
    fillTable(*table, rows, edges, columns, spans);
    m_cursor.setPosition(table->lastPosition() + 1);
    attachments::adopt(m_document);
}

// Puts each row's cells into the table, merging the columns a cell spans.
void Reader::fillTable(QTextTable& table, const std::vector<TableRow>& rows,
                       const std::vector<std::vector<int>>& edges, const std::vector<int>& columns,
                       bool spans)
{
    const int columnCount = table.columns();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<int>& rowEdges = edges[r];
        int column = 0;
        for (std::size_t i = 0; i < rows[r].cells.size(); ++i) {
            int span = 1;
            if (i < rowEdges.size()) {
                if (spans) {
                    const auto end = std::lower_bound(columns.begin(), columns.end(), rowEdges[i]);
                    span = std::max(1, static_cast<int>(end - columns.begin()) + 1 - column);
                }
            }
            if (column >= columnCount)
                column = columnCount - 1; // cells beyond the widest row join the last
            else if (span > 1)
                table.mergeCells(static_cast<int>(r), column, 1, span);
            const QTextTableCell cell = table.cellAt(static_cast<int>(r), column);
            QTextCursor end = cell.lastCursorPosition();
            if (!end.block().text().isEmpty() && i >= rowEdges.size())
                end.insertText(QStringLiteral("\t"));
            const bool empty =
                end.block().length() <= 1 && end.block() == cell.firstCursorPosition().block();
            end.insertFragment(rows[r].cells[i].content);
            if (empty) {
                cell.firstCursorPosition().setBlockFormat(rows[r].cells[i].first);
                dropEmptyFirstBlock(cell, rows[r].cells[i].blocks);
            }
            column += span;
        }
    }
}

} // namespace rtf::reader
