#include "wordsplit.h"

namespace wordsplit {

namespace {

bool inWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_' || u == u'\'';
}

} // namespace

QStringList words(QStringView text)
{
    // The expression matched nothing in text that is not UTF-16, leaving it whole.
    if (!text.isValidUtf16())
        return {text.toString()};
    QStringList result;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && inWord(text[i])) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            result.append(text.sliced(start, i - start).toString());
            start = -1;
        }
    }
    return result;
}

} // namespace wordsplit
