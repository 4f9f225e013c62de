// What the rich-text tests read back out of a document.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <vector>

// The text of every block, joined by line feeds.
inline QString textOf(const QTextDocument& document)
{
    QString text;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b != document.begin())
            text.append(QLatin1Char('\n'));
        text.append(b.text());
    }
    return text;
}

// The image formats of the document, in text order.
inline std::vector<QTextImageFormat> images(const QTextDocument& document)
{
    std::vector<QTextImageFormat> found;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                found.push_back(it.fragment().charFormat().toImageFormat());
        }
    }
    return found;
}
