// RTF to QTextDocument: a flat tokenizer over the bytes with an explicit stack of
// group states, so neither deep nesting nor long input can exhaust the C++ stack.
// Control words go through one table to the handlers of their family.

#include "codepages.h"
#include "rtfreader_p.h"

#include <algorithm>
#include <array>
#include <climits>

namespace rtf {
namespace reader {
namespace {

// Deeper groups than this are read as if they held nothing.
constexpr int kMaxDepth = 1000;
// RTF control words have at most 32 letters; longer ones are read whole but unknown.
constexpr int kMaxWordLength = 32;

// What a control word does in each destination.
struct WordEntry
{
    // Indexed by Dest; null where the word has no handler in that destination.
    std::array<const KeywordRow*, kDestCount> in{};
    bool readStarred = false;
};

// Built on first use and then shared by all readers. The entries point into the families' rows and
// the keys view their words, so those rows must live as long as the program.
const std::unordered_map<std::string_view, WordEntry>& keywordTable()
{
    static const auto table = [] {
        std::unordered_map<std::string_view, WordEntry> words;
        for (const std::span<const KeywordRow> family :
             {characterKeywords(), fontKeywords(), charFormatKeywords(), paraFormatKeywords(),
              listKeywords(), tableKeywords(), pictureKeywords(), skippedKeywords()}) {
            for (const KeywordRow& row : family) {
                WordEntry& entry = words[row.word];
                for (int d = 0; d < kDestCount; ++d) {
                    if ((row.dests & in(static_cast<Dest>(d))) == 0)
                        continue;
                    // A word may have rows in several families as long as their destinations
                    // differ; a second row for the same destination would silently replace the
                    // first in a build without assertions.
                    Q_ASSERT_X(entry.in[d] == nullptr, "rtf keywords", row.word.data());
                    entry.in[d] = &row;
                }
                // One row marked readStarred is enough to let the word through after \*, whatever
                // destination the row is for.
                entry.readStarred = entry.readStarred || row.readStarred;
            }
        }
        return words;
    }();
    return table;
}

// Runs the word's handler for the destination it stands in.
void dispatch(Reader& r, const WordEntry* entry, Word w)
{
    const Dest dest = r.top().dest;
    // In text, any word ends the fallback characters of a \u that it follows.
    if (dest == Dest::Text || dest == Dest::LevelText || dest == Dest::ListText)
        r.m_ucSkip = 0;
    const KeywordRow* row = entry != nullptr ? entry->in[static_cast<std::size_t>(dest)] : nullptr;
    if (row != nullptr) {
        w.ch = row->ch;
        row->handler(r, w);
    } else if (dest == Dest::NeXTGraphic) {
        // Any other word ends the file name.
        r.endName(r.picture());
    }
}

} // namespace

// Gives -1 for anything but a hex digit, which callers use as the sign to stop.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void replaceLoneSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

// Reads byte by byte until the outermost group closes or the input ends; what follows that group
// is ignored. Undo is off while loading, so the load leaves no undo steps, and the document's
// setting is restored at the end.
void Reader::run()
{
    m_document.clear();
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_cursor = QTextCursor(&m_document);
    // One edit block for the document, whichever cursor writes to it.
    QTextCursor batch(&m_document);
    batch.beginEditBlock();
    m_stack.reserve(64);

    while (m_pos < m_size && !m_done) {
        const char c = m_data[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            // A backslash as the very last byte has nothing to escape, and looking further would
            // read past the data.
            if (m_pos >= m_size)
                break;
            if ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z'))
                controlWord();
            else
                controlSymbol(m_data[m_pos++]);
            break;
        // Bare line breaks only wrap the RTF source; they are not text.
        case '\r':
        case '\n':
            break;
        default:
            // Outside any group there is no state to read with, so such bytes are dropped, as with
            // blanks before the first brace.
            if (!m_stack.empty()) {
                textByte(static_cast<unsigned char>(c));
                // The first character takes the full path and sets up the pending run; plainRun()
                // then takes the rest of the stretch in one go.
                plainRun();
            }
            break;
        }
    }
    // The order matters: pending text has to be in the document before an open table is finished
    // and the last paragraph gets its format. This also covers input that breaks off in mid-group.
    flushText();
    if (m_inTable)
        finishTable();
    if (!m_stack.empty())
        finishBlock(m_stack.back().para);
    batch.endEditBlock();
    m_document.setUndoRedoEnabled(undo);
}

void Reader::openGroup()
{
    m_ucSkip = 0;
    m_dropAc = false;
    // Past the limit groups are only counted, so that closeGroup() can match their braces and
    // return to the right level.
    if (m_overflow > 0 || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        ++m_overflow;
        return;
    }
    if (m_stack.empty()) {
        m_stack.emplace_back();
    } else {
        // A new group starts as a copy of its parent, so formatting and destination carry inward
        // and closing the group restores the parent's.
        Group g = top();
        m_stack.push_back(g);
    }
    // Lets controlWord() and controlSymbol() tell whether they are first in the group, where \*
    // has its meaning.
    m_groupStart = true;
    m_nextStar = false;
}

void Reader::closeGroup()
{
    m_ucSkip = 0;
    m_dropAc = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return;
    const Group closing = top();
    // The picture index is inherited by nested groups, so a group owns its picture only if the
    // parent's index differs: parent -1 and this one 3 means owner, both 3 means a group inside
    // the picture.
    const bool ownsPict = closing.pict >= 0 &&
                          (m_stack.size() < 2 || m_stack[m_stack.size() - 2].pict != closing.pict);
    if (closing.dest == Dest::FontTable &&
        (!m_fontEntryName.isEmpty() || !m_fontEntryText.isEmpty()))
        finishFontEntry();
    if (ownsPict) {
        // Text read before the picture has to go in first, or it would end up behind it.
        flushText();
        finishPicture(m_pictures[static_cast<std::size_t>(closing.pict)]);
        // The picture's data is no longer needed once it is in the document.
        m_pictures[static_cast<std::size_t>(closing.pict)].data = QByteArray();
    }
    // The outermost group is left on the stack, because run() still needs its paragraph state for
    // the last block.
    if (m_stack.size() == 1) {
        m_done = true;
        return;
    }
    m_stack.pop_back();
    // Set after the pop and after the reset above: a raw 0xAC byte following a \NeXTGraphic group
    // is its placeholder, which textByte() drops.
    if (ownsPict)
        m_dropAc = m_pictures[static_cast<std::size_t>(closing.pict)].nextGraphic;
}

// The number after a control word, if any, and the space that ends it.
Word Reader::readParameter()
{
    bool negative = false;
    Word w;
    long long value = 0;
    // A minus counts as a sign only if a digit follows; otherwise it stays in place and is read as
    // text.
    if (m_pos < m_size && m_data[m_pos] == '-' && m_pos + 1 < m_size && m_data[m_pos + 1] >= '0' &&
        m_data[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        w.hasParam = true;
        // Digits are still consumed once the value is past INT_MAX, but no longer added, so it
        // cannot overflow: 99999999999 stops growing at 9999999999 and is clamped to 2147483647.
        if (value <= INT_MAX)
            value = value * 10 + (m_data[m_pos] - '0');
        ++m_pos;
    }
    // Just one space belongs to the control word; a second one is text.
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    if (negative)
        value = -value;
    w.param = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return w;
}

void Reader::controlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_size && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') ||
                              (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
        ++m_pos;
    const std::string_view word(m_data + start, static_cast<std::size_t>(m_pos - start));
    const Word w = readParameter();

    const bool groupStart = m_groupStart;
    m_groupStart = false;

    // \bin data is consumed wherever it stands, skipped groups included, so that
    // braces inside it are not read as groups.
    if (word == "bin") {
        // The count is held between 0 and the bytes left, so a negative or oversized number cannot
        // move the position backwards or past the end.
        const qsizetype n = std::clamp<qsizetype>(w.hasParam ? w.param : 0, 0, m_size - m_pos);
        if (m_overflow == 0 && !m_stack.empty() && !skipping() && top().dest == Dest::Pict &&
            top().pict >= 0)
            picture().data.append(m_data + m_pos, n);
        m_pos += n;
        return;
    }
    if (m_overflow > 0 || m_stack.empty())
        return;

    const auto& table = keywordTable();
    // An overlong word is treated as unknown, though its letters and parameter have already been
    // consumed.
    const auto found = word.size() <= kMaxWordLength ? table.find(word) : table.end();
    const WordEntry* entry = found != table.end() ? &found->second : nullptr;
    if (m_nextStar && groupStart) {
        m_nextStar = false;
        // {\* word}: read only the destinations we know.
        if (entry == nullptr || !entry->readStarred) {
            // Nested groups copy Skip from here, so the whole destination stays silent until this
            // group closes.
            top().dest = Dest::Skip;
            return;
        }
    }
    m_nextStar = false;
    if (skipping())
        return;
    dispatch(*this, entry, w);
}

void Reader::controlSymbol(char c)
{
    const bool groupStart = m_groupStart;
    m_groupStart = false;
    if (c == '*') {
        // \* passes the group-start mark on to the word behind it; in mid-group the star has no
        // effect.
        m_nextStar = groupStart;
        m_groupStart = groupStart;
        return;
    }
    if (c == '\'') {
        int v = 0;
        int digits = 0;
        // Takes up to two hex digits: \'e9 gives 14 * 16 + 9 = 233. They are consumed in skipped
        // groups too, and with no digit at all nothing is emitted.
        while (digits < 2 && m_pos < m_size) {
            const int d = hexDigit(m_data[m_pos]);
            if (d < 0)
                break;
            v = v * 16 + d;
            ++digits;
            ++m_pos;
        }
        if (digits > 0 && m_overflow == 0 && !m_stack.empty() && !skipping())
            hexByte(static_cast<unsigned char>(v));
        return;
    }
    if (m_overflow > 0 || m_stack.empty() || skipping())
        return;
    switch (c) {
    // Escaped characters go through textByte(), so they are handled like literal ones in every
    // destination, file names included.
    case '\\':
    case '{':
    case '}':
        textByte(static_cast<unsigned char>(c));
        break;
    case '~':
        emitChar(0x00A0);
        break;
    case '-':
        emitChar(0x00AD);
        break;
    case '_':
        emitChar(0x2011);
        break;
    // A backslash before a line break ends the paragraph, as \par does, but only in body text.
    case '\n':
    case '\r':
        if (top().dest == Dest::Text)
            endParagraph();
        break;
    case '\t':
        emitChar(u'\t');
        break;
    default:
        break; // \: \| and unknown symbols
    }
}

// The common case made cheap: printable ASCII that follows a character just added
// to the pending run joins it in one append.
void Reader::plainRun()
{
    // The caller has made sure a group is open. Each condition marks work that textByte() would
    // have to do first: skipping fallback, decoding pending bytes, placing a cell tab or starting
    // a run in another format.
    if (m_overflow > 0 || top().dest != Dest::Text || m_ucSkip > 0 || !m_bytes.isEmpty() ||
        m_pendingCellTab || m_text.isEmpty() || !(top().chr == m_textState))
        return;
    qsizetype end = m_pos;
    while (end < m_size) {
        const char c = m_data[end];
        // Bytes from 0x80 up fail one of the two comparisons whether char is signed or not, so
        // they are left to textByte().
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '{' || c == '}')
            break;
        ++end;
    }
    if (end > m_pos) {
        m_text.append(QLatin1StringView(m_data + m_pos, end - m_pos));
        m_pos = end;
    }
}

// A \'xx byte: one fallback character of \uN, else a byte in the current code page.
void Reader::hexByte(unsigned char b)
{
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    Group& g = top();
    switch (g.dest) {
    case Dest::FontTable:
        // Kept as raw bytes, because they are decoded later with the font entry's own code page.
        m_fontEntryName.append(static_cast<char>(b));
        return;
    case Dest::NeXTGraphic:
        appendName(picture(), static_cast<char>(b), true);
        return;
    case Dest::LevelText:
        // Bytes below 0x20 are the text's length and the level placeholders.
        if (ListLevelDef* level = definingLevel())
            level->text.append(
                b < 0x20 ? QString(QChar(b))
                         : codepages::decode(m_ansiCodePage,
                                             QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::ListText:
        m_listText.append(codepages::decode(codePageFor(g.chr),
                                            QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::FieldInst:
        if (g.field >= 0)
            appendInstruction(
                g.field, codepages::decode(m_ansiCodePage,
                                           QByteArrayView(reinterpret_cast<const char*>(&b), 1)));
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    syncTable();
    m_dropAc = false;
    // Bytes are gathered, not decoded singly, since a double-byte character can arrive as two
    // \'xx. A change of format or of code page closes the batch first.
    beginRun(g.chr);
    const int cp = codePageFor(g.chr);
    if (!m_bytes.isEmpty() && cp != m_bytesCodePage)
        flushBytes();
    // The delayed tab belongs between the bytes already pending and this one, so those are decoded
    // first.
    if (m_pendingCellTab) {
        m_pendingCellTab = false;
        flushBytes();
        m_text.append(QLatin1Char('\t'));
    }
    m_bytesCodePage = cp;
    m_bytes.append(static_cast<char>(b));
    // Tracks whether the next byte completes a pair. In code page 932, \'83\'83 sets it on the
    // first byte and clears it on the second, although 0x83 could itself be a lead byte.
    m_expectTrail = !m_expectTrail && codepages::isLeadByte(cp, b);
}

void Reader::textByte(unsigned char b)
{
    if (m_overflow > 0 || skipping())
        return;
    Group& g = top();
    switch (g.dest) {
    case Dest::Text:
        // The flag is cleared by the first byte whatever it is, so a 0xAC further on stays in the
        // text.
        if (m_dropAc) {
            m_dropAc = false;
            if (b == 0xAC)
                return;
        }
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        // ASCII is the same in every code page we read, so it may join pending bytes.
        if (b < 0x80 && (m_bytes.isEmpty() || !(g.chr == m_textState))) {
            emitChar(b);
        } else {
            // With bytes pending in the same format, an ASCII byte can be the second half of a
            // double-byte character, so it is queued with them.
            hexByte(b);
        }
        return;
    case Dest::FontTable:
        fontTableByte(b);
        return;
    case Dest::ColorTable:
        colorTableByte(b);
        return;
    case Dest::FieldInst:
        if (g.field >= 0)
            appendInstruction(g.field, QString(QLatin1Char(static_cast<char>(b))));
        return;
    case Dest::Pict:
        pictureByte(b);
        return;
    case Dest::NeXTGraphic:
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            appendName(picture(), static_cast<char>(b), false);
        return;
    case Dest::LevelText:
    case Dest::ListText:
        if (m_ucSkip > 0)
            --m_ucSkip;
        else
            hexByte(b);
        return;
    // These destinations are described by control words; literal characters in them carry nothing.
    case Dest::Skip:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
    case Dest::NestTableProps:
        return;
    }
}

// Takes a character that needs no decoding and hands it to whatever the current destination
// collects; destinations not named here drop it.
void Reader::emitChar(char16_t c)
{
    Group& g = top();
    if (g.dest == Dest::FieldInst) {
        if (g.field >= 0)
            appendInstruction(g.field, QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::FontTable) {
        // Bytes gathered so far precede this character, so they are decoded and moved over first
        // to keep the order.
        m_fontEntryText += codepages::decode(fontEntryCodePage(), m_fontEntryName) + QChar(c);
        m_fontEntryName.clear();
        return;
    }
    if (g.dest == Dest::NeXTGraphic) {
        appendName(picture(), QString(QChar(c)));
        return;
    }
    if (g.dest == Dest::LevelText) {
        if (ListLevelDef* level = definingLevel())
            level->text.append(QChar(c));
        return;
    }
    if (g.dest == Dest::ListText) {
        m_listText.append(QChar(c));
        return;
    }
    if (g.dest != Dest::Text)
        return;
    syncTable();
    m_dropAc = false;
    beginRun(g.chr);
    // Pending bytes are older than this character and must be turned into text ahead of it.
    flushBytes();
    if (m_pendingCellTab) {
        m_pendingCellTab = false;
        m_text.append(QLatin1Char('\t'));
    }
    m_text.append(QChar(c));
}

void Reader::emitUnicode(int value)
{
    if (value < 0)
        value += 65536;
    if (value < 0 || value > 0xFFFF)
        value = 0xFFFD;
    emitChar(static_cast<char16_t>(value));
}

// Keeps the rule that m_bytes and m_text share the one format in m_textState: a different format
// first sends the old run to the document, and the state changes only while both are empty.
void Reader::beginRun(const CharState& state)
{
    if ((!m_bytes.isEmpty() || !m_text.isEmpty()) && !(state == m_textState))
        flushText();
    if (m_bytes.isEmpty() && m_text.isEmpty())
        m_textState = state;
}

void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_text.append(codepages::decode(m_bytesCodePage, m_bytes));
    m_bytes.clear();
    m_expectTrail = false;
}

// The order is fixed: bytes are decoded into the text, lone surrogates are replaced once the run
// is whole, and then the run is inserted in its format.
void Reader::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    replaceLoneSurrogates(m_text);
    m_cursor.insertText(m_text, cachedCharFormat(m_textState));
    m_text.clear();
}

// A font that is not in the table, or has no code page of its own, falls back to the document's.
int Reader::codePageFor(const CharState& s) const
{
    const auto it = m_fonts.find(s.font);
    if (it != m_fonts.end() && it->second.codePage)
        return *it->second.codePage;
    return m_ansiCodePage;
}

} // namespace reader

bool read(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup)
{
    qsizetype start = 0;
    // Leading blanks are tolerated here and dropped again by run(), which ignores text outside a
    // group.
    while (start < bytes.size() && (bytes.at(start) == ' ' || bytes.at(start) == '\t' ||
                                    bytes.at(start) == '\r' || bytes.at(start) == '\n'))
        ++start;
    // Returning before a Reader exists leaves the document as it was; run() starts by clearing it.
    if (bytes.mid(start, 5) != "{\\rtf")
        return false;
    reader::Reader reader(bytes, document, lookup);
    reader.run();
    return true;
}

} // namespace rtf
