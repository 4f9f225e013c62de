// Any text: the Markdown reader gives a document, never crashes or hangs, and
// what the writer makes of it reads back with the same lists. Pictures are
// looked for in /tmp, so relative paths run through the lookup too.
#include "markdown.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// List items in order: kind and level; what the writer must keep.
QString listsOf(const QTextDocument& document)
{
    QString out;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (const QTextList* list = b.textList()) {
            out += QString::number(int(list->format().style())) + u':' +
                   QString::number(list->format().indent()) + u':' +
                   QString::number(int(b.blockFormat().marker())) + u' ';
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument document;
    markdown::read(text, QStringLiteral("/tmp"), document);
    const QString written =
        markdown::write(document, [](const Attachment& a) { return a.fileName; });
    // The first writing may bring a list the reader made of odd Markdown into a
    // shape Markdown can hold; from then on the lists stay as they are.
    QTextDocument second;
    markdown::read(written, QString(), second);
    const QString again = markdown::write(second);
    QTextDocument third;
    markdown::read(again, QString(), third);
    if (listsOf(third) != listsOf(second)) {
        std::fprintf(stderr, "lists changed\nwritten:\n%s\nagain:\n%s\nsecond: %s\nthird:  %s\n",
                     written.toUtf8().constData(), again.toUtf8().constData(),
                     listsOf(second).toUtf8().constData(), listsOf(third).toUtf8().constData());
        std::abort();
    }
    return 0;
}
