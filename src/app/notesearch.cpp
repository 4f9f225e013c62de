/*
 * Matches a query against notes on folded text and maps the finds back to the original. search
 * folds the query into distinct words, keeps the notes that hold every one, sorts them and has
 * describe fill in the leading hits. In a Folded, text, from and to run in step, one entry per
 * UTF-16 unit. The caller must build each note's Folded from that note's current text, or the
 * ranges point elsewhere.
 */
#include "notesearch.h"

#include "notetitle.h"

#include <algorithm>

namespace notesearch {

namespace {

// The three containers must grow together, since a position in text is also the index into from
// and to.
void appendFolded(char32_t c, int start, int end, Folded& out)
{
    if (c < 0x80) {
        // Most text: no decomposition, and folding is lower case.
        out.text.append(QChar(c >= u'A' && c <= u'Z' ? c + 32 : c));
        out.from.push_back(start);
        out.to.push_back(end);
        return;
    }
    // "É" comes apart into "E" and an accent; the recursion writes "e" and drops the accent.
    // Comparing with the character itself keeps the recursion from running endlessly.
    const QString decomposed = QChar::decomposition(c);
    if (!decomposed.isEmpty() && decomposed != QString::fromUcs4(&c, 1)) {
        // Decompositions nest ("ǖ" is "ü" + macron): fold each part again.
        for (const char32_t part : decomposed.toUcs4())
            appendFolded(part, start, end, out);
        return;
    }
    if (QChar::isMark(c))
        return;
    const char32_t folded = QChar::toCaseFolded(c);
    const QString piece = QString::fromUcs4(&folded, 1);
    for (const QChar unit : piece) {
        out.text.append(unit);
        out.from.push_back(start);
        out.to.push_back(end);
    }
}

// Counts matches that do not overlap: "anana" holds "ana" once. The needle must not be empty, or
// the search would never advance; queryWords yields no empty word.
int countOf(const QString& haystack, const QString& needle)
{
    int count = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0;
         at = haystack.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

} // namespace

std::pair<int, int> Folded::originalRange(int start, int length) const
{
    if (from.empty() || length <= 0)
        return {0, 0};
    const int first = std::clamp(start, 0, int(from.size()) - 1);
    const int last = std::clamp(start + length - 1, first, int(to.size()) - 1);
    // Marks dropped after the last character belong to it: "é" written as "e"
    // and an accent is selected whole.
    const int end =
        std::size_t(last) + 1 < from.size() ? from[std::size_t(last) + 1] : originalSize;
    // The ligature "ﬁ" folds to two units that share one start. For its "f" at position 0 the next
    // start is 0 as well, and only the larger value, 1 from to, covers the character.
    return {from[std::size_t(first)],
            std::max(end, to[std::size_t(last)]) - from[std::size_t(first)]};
}

Folded fold(const QString& text)
{
    Folded out;
    out.originalSize = int(text.size());
    out.text.reserve(text.size());
    out.from.reserve(std::size_t(text.size()));
    out.to.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        qsizetype width = 1;
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            width = 2;
        }
        appendFolded(code, int(i), int(i + width), out);
        i += width;
    }
    return out;
}

QStringList queryWords(const QString& query)
{
    QStringList words;
    // Repeats are dropped after folding, so "Café cafe" is one word and its matches count once.
    for (const QString& word : fold(query).text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        if (!words.contains(word))
            words.append(word);
    }
    return words;
}

void describe(Hit& hit, const Note& note, const QStringList& words)
{
    const QString& haystack = note.folded->text;
    hit.firstLine = notetitle::firstLine(note.text);
    // The line of the first match, and every word found in it.
    const int start = hit.first.start;
    const qsizetype lineStart = note.text.lastIndexOf(u'\n', start - 1) + 1;
    qsizetype lineEnd = note.text.indexOf(u'\n', start);
    if (lineEnd < 0)
        lineEnd = note.text.size();
    hit.matchLine = note.text.mid(lineStart, lineEnd - lineStart);
    for (const QString& word : words) {
        for (qsizetype at = haystack.indexOf(word); at >= 0;
             at = haystack.indexOf(word, at + word.size())) {
            const auto [s, l] = note.folded->originalRange(int(at), int(word.size()));
            // Matches come in rising order, so the first one starting past the line ends this
            // word's scan.
            if (s > lineEnd)
                break;
            if (s >= lineStart && s + l <= lineEnd)
                hit.lineMatches.push_back({int(s - lineStart), l});
        }
    }
    // The ranges were gathered word by word; those of "no" and "note" may overlap, and both stay.
    std::sort(hit.lineMatches.begin(), hit.lineMatches.end(),
              [](const Range& a, const Range& b) { return a.start < b.start; });
}

std::vector<Hit> search(const QString& query, const std::vector<Note>& notes, std::size_t described)
{
    const QStringList words = queryWords(query);
    std::vector<Hit> hits;
    if (words.isEmpty())
        return hits;
    for (std::size_t index = 0; index < notes.size(); ++index) {
        const Note& note = notes[index];
        if (!note.folded)
            continue;
        const QString& haystack = note.folded->text;
        Hit hit;
        hit.note = int(index);
        qsizetype firstAt = -1;
        qsizetype firstLength = 0;
        bool all = true;
        for (const QString& word : words) {
            const qsizetype at = haystack.indexOf(word);
            if (at < 0) {
                all = false;
                break;
            }
            hit.matches += countOf(haystack, word);
            // Keeps the earliest match of any word. On a tie the word typed first wins: "no note"
            // against "notes" gives length 2.
            if (firstAt < 0 || at < firstAt) {
                firstAt = at;
                firstLength = word.size();
            }
        }
        if (!all)
            continue;
        const auto [start, length] = note.folded->originalRange(int(firstAt), int(firstLength));
        hit.first = {start, length};
        hits.push_back(std::move(hit));
    }
    // Dates are looked up by note index, since sorting moves the hits. Two notes without a date
    // compare equal, and the stable sort leaves them in list order.
    std::stable_sort(hits.begin(), hits.end(), [&notes](const Hit& a, const Hit& b) {
        if (a.matches != b.matches)
            return a.matches > b.matches;
        const auto& ca = notes[std::size_t(a.note)].changed;
        const auto& cb = notes[std::size_t(b.note)].changed;
        // Changed in this session comes before never changed.
        if (ca.has_value() != cb.has_value())
            return ca.has_value();
        return ca && *ca > *cb;
    });
    for (std::size_t i = 0; i < hits.size() && i < described; ++i)
        describe(hits[i], notes[std::size_t(hits[i].note)], words);
    return hits;
}

} // namespace notesearch
