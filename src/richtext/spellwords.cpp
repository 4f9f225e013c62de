#include "spellwords.h"

#include <QChar>

namespace spellwords {

namespace {

bool isSpace(char32_t c)
{
    return QChar::isSpace(c);
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

bool isApostrophe(char32_t c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isHyphen(char32_t c)
{
    return c == u'-' || c == u'\u2010';
}

// Scripts written without spaces between words: a run of them is a phrase, not
// a word, and no dictionary here knows it.
bool isUnspacedScript(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
    case QChar::Script_Tibetan:
    case QChar::Script_Yi:
        return true;
    default:
        return false;
    }
}

char32_t codePointAt(QStringView text, qsizetype i, qsizetype* width)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *width = 1;
    return c.unicode();
}

// A chunk between spaces that is an address as a whole: a URL, "www.…", an
// e-mail address or a path.
bool isAddress(QStringView chunk)
{
    if (chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive) ||
        chunk.startsWith(u"mailto:", Qt::CaseInsensitive))
        return true;
    const qsizetype at = chunk.indexOf(u'@');
    if (at > 0 && chunk.indexOf(u'.', at) > at + 1)
        return true;
    // "example.org/page": a dotted name with a path.
    const qsizetype slash = chunk.indexOf(u'/');
    const qsizetype dot = chunk.indexOf(u'.');
    return (dot > 0 && slash > dot) || chunk.startsWith(u'/') || chunk.startsWith(u"~/");
}

// Adds the words of one run of letters, digits, apostrophes and hyphens.
void addWords(QStringView text, qsizetype from, qsizetype to, std::vector<Word>& out)
{
    // Words that hold digits or underscores (code, serial numbers, "2nd") and
    // runs in unspaced scripts are left out as a whole.
    qsizetype width = 1;
    for (qsizetype i = from; i < to; i += width) {
        const char32_t c = codePointAt(text, i, &width);
        if (QChar::isDigit(c) || QChar::category(c) == QChar::Number_Letter ||
            QChar::category(c) == QChar::Number_Other || c == u'_' || isUnspacedScript(c))
            return;
    }
    // Split at hyphens; inner apostrophes stay, outer ones are quotes.
    qsizetype start = from;
    const auto push = [&](qsizetype end) {
        while (start < end && isApostrophe(text[start].unicode()))
            ++start;
        while (end > start && isApostrophe(text[end - 1].unicode()))
            --end;
        if (end > start && end - start <= maxWordLength)
            out.push_back({start, end - start});
    };
    for (qsizetype i = from; i < to; i += width) {
        const char32_t c = codePointAt(text, i, &width);
        if (isHyphen(c)) {
            push(i);
            start = i + width;
        }
    }
    push(to);
}

} // namespace

std::vector<Word> wordsToCheck(QStringView text)
{
    std::vector<Word> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    qsizetype width = 1;
    while (i < n) {
        // One chunk between spaces.
        while (i < n && isSpace(codePointAt(text, i, &width)))
            i += width;
        const qsizetype chunkStart = i;
        while (i < n && !isSpace(codePointAt(text, i, &width)))
            i += width;
        const QStringView chunk = text.mid(chunkStart, i - chunkStart);
        if (chunk.isEmpty() || isAddress(chunk))
            continue;
        // Runs of word characters inside the chunk; other punctuation ends one.
        qsizetype j = chunkStart;
        while (j < i) {
            while (j < i) {
                const char32_t c = codePointAt(text, j, &width);
                if (isLetter(c) || QChar::isNumber(c) || c == u'_')
                    break;
                j += width;
            }
            const qsizetype runStart = j;
            while (j < i) {
                const char32_t c = codePointAt(text, j, &width);
                const bool inner = isApostrophe(c) || isHyphen(c);
                if (!(isLetter(c) || QChar::isNumber(c) || c == u'_' || inner))
                    break;
                j += width;
            }
            if (j > runStart)
                addWords(text, runStart, j, out);
        }
    }
    return out;
}

} // namespace spellwords
