#include "notetitle.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace notetitle {

namespace {

bool isTrimmed(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

QString firstLine(const QString& text)
{
    // Find the first non-empty line. A '\n' right after '\r' does not end a line:
    // the pair is one character of the text, as in the note's original platform.
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && !(text[end] == u'\n' && (end == 0 || text[end - 1] != u'\r')))
            ++end;
        if (end > start) {
            qsizetype first = start;
            qsizetype last = end;
            while (first < last && isTrimmed(text[first]))
                ++first;
            while (last > first && isTrimmed(text[last - 1]))
                --last;
            if (last > first)
                return text.mid(first, last - first);
            break;
        }
        start = end + 1;
    }
    return QCoreApplication::translate("Note", "Note");
}

QString sizeLabelText(double fontSize)
{
    const double whole = std::trunc(fontSize);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(whole) || whole >= limit || whole < -limit)
        return QStringLiteral("–");
    return QString::number(static_cast<qint64>(whole));
}

} // namespace notetitle
