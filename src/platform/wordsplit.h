// The words of a text as the spell checker takes them: runs of ASCII letters,
// digits, underscores and apostrophes. A loop over the characters, so that no
// regular expression (and no JIT of one) runs at start.
#pragma once

#include <QStringList>
#include <QStringView>

namespace wordsplit {

// What QString::split(QRegularExpression("[^\\w']+"), Qt::SkipEmptyParts)
// gives: without UseUnicodePropertiesOption, \w is [A-Za-z0-9_].
[[nodiscard]] QStringList words(QStringView text);

} // namespace wordsplit
