// Any bytes: the RTF reader gives a document or refuses them, never crashes or
// hangs. What it reads, the writer writes, and that reads back to the same text
// and attachments.
#include "attachments.h"
#include "rtf.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString textOf(const QTextDocument& document)
{
    QString text;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b != document.begin())
            text.append(QLatin1Char('\n'));
        text.append(b.text());
    }
    return text;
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
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Package lookups answer for a few names, so that \NeXTGraphic paths run too.
    const rtf::AttachmentLookup lookup = [](const QString& name) -> std::optional<QByteArray> {
        if (name.size() % 2 == 0)
            return name.toUtf8();
        return std::nullopt;
    };
    QTextDocument document;
    if (!rtf::read(bytes, document, lookup))
        return 0;

    (void)rtf::write(document, rtf::Pictures::Embedded);
    const rtf::Written written = rtf::write(document, rtf::Pictures::AsAttachments);
    QTextDocument back;
    const bool readBack = rtf::read(written.rtf, back, [&](const QString& name) {
        for (const Attachment& a : written.attachments) {
            if (a.fileName == name)
                return std::optional<QByteArray>(a.bytes);
        }
        return std::optional<QByteArray>();
    });
    if (!readBack || textOf(back) != textOf(document)) {
        // Both texts, escaped, so that a finding can be read without a debugger.
        std::fprintf(stderr, "read back: %d\nwritten: %s\nfirst:  %s\nsecond: %s\n", int(readBack),
                     written.rtf.constData(),
                     textOf(document).toUtf8().toPercentEncoding(" ").constData(),
                     textOf(back).toUtf8().toPercentEncoding(" ").constData());
        std::abort();
    }
    const auto before = attachments::all(document);
    const auto after = attachments::all(back);
    if (before.size() != after.size())
        std::abort();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].bytes != after[i].bytes)
            std::abort();
    }
    return 0;
}
