// Finding notes by what they say: every typed word must appear, without regard
// to case or accents ("cafe" finds "Café"), anywhere in the note. Best first:
// more matches, then the most recently changed, then list order.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace notesearch {

// Text made comparable: decomposed, marks dropped, case-folded. Each folded
// character remembers the stretch of the original it came from.
struct Folded
{
    QString text;
    std::vector<int> from; // per folded character: start in the original
    std::vector<int> to;   // per folded character: end in the original
    int originalSize = 0;

    // The original stretch of folded [start, start + length).
    [[nodiscard]] std::pair<int, int> originalRange(int start, int length) const;
};

[[nodiscard]] Folded fold(const QString& text);
// The query's words, folded, without repeats.
[[nodiscard]] QStringList queryWords(const QString& query);

struct Note
{
    const Folded* folded = nullptr; // of text, kept by the caller between searches
    QString text;
    std::optional<QDateTime> changed;
};

struct Range
{
    int start = 0;
    int length = 0;
    friend bool operator==(const Range&, const Range&) = default;
};

struct Hit
{
    int note = 0;    // index in the list searched
    int matches = 0; // occurrences of all the words together
    QString firstLine;
    QString matchLine;              // the line of the first match
    std::vector<Range> lineMatches; // the words in matchLine
    Range first;                    // the first match, in the note's text
};

// Every hit, best first; only the first `described` get their lines filled in.
[[nodiscard]] std::vector<Hit> search(const QString& query, const std::vector<Note>& notes,
                                      std::size_t described = SIZE_MAX);

} // namespace notesearch
