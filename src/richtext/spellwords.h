// Which stretches of a paragraph are words to spell-check. Web and e-mail
// addresses and words with digits are left alone; apostrophes inside a word
// ("don't") belong to it; a hyphenated word is checked part by part. Text in
// scripts written without spaces, and runs too long to be a word, are skipped.
// One pass over the text, whatever it holds.
#pragma once

#include <QStringView>

#include <vector>

namespace spellwords {

struct Word
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Word&, const Word&) = default;
};

// Longer runs of letters are not words of any dictionary.
inline constexpr qsizetype maxWordLength = 64;

[[nodiscard]] std::vector<Word> wordsToCheck(QStringView text);

} // namespace spellwords
