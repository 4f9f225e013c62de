// What the rich-text tests read back out of a document.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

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

// The document's structure, one line per block: "[row,column+span]" for a table
// cell, "<style level marker>" for a list item, then the text. Equal for two
// documents that keep list kind, level, check state, table shape and cell text.
inline QString shapeOf(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString line;
        QTextCursor at(b);
        if (const QTextTable* table = at.currentTable()) {
            const QTextTableCell cell = table->cellAt(b.position());
            line += QStringLiteral("[%1,%2+%3] ")
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(cell.columnSpan());
        }
        if (const QTextList* list = b.textList()) {
            static const char* const styles[] = {"",      "disc",  "circle", "square", "decimal",
                                                 "alpha", "ALPHA", "roman",  "ROMAN"};
            const int style = -list->format().style();
            line += QStringLiteral("<%1 %2%3> ")
                        .arg(QLatin1String(style >= 0 && style <= 8 ? styles[style] : "?"))
                        .arg(list->format().indent())
                        .arg(b.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked
                                 ? QStringLiteral(" x")
                             : b.blockFormat().marker() == QTextBlockFormat::MarkerType::Unchecked
                                 ? QStringLiteral(" o")
                                 : QString());
        }
        lines << line + b.text();
    }
    return lines.join(QLatin1Char('\n'));
}
