// Any bytes: the flat RTFD reader refuses them or gives a tree that our writer
// turns into bytes reading back to the same tree. When they load as a note, the
// note saves again, and that loads back with the same text and attachment bytes.
#include "attachments.h"
#include "flatrtfd.h"
#include "richtext.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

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

    if (const auto tree = flatrtfd::parse(bytes)) {
        const auto again = flatrtfd::parse(flatrtfd::serialize(*tree, 0));
        if (!again || !(*again == *tree))
            std::abort();
    }

    QTextDocument note;
    if (!richtext::loadFlatRtfd(bytes, note))
        return 0;
    const auto saved = richtext::toFlatRtfd(note);
    if (!saved)
        std::abort(); // whatever loads must save
    QTextDocument reopened;
    if (!richtext::loadFlatRtfd(*saved, reopened))
        std::abort();
    if (richtext::plainText(reopened) != richtext::plainText(note))
        std::abort();
    // File names may change on saving (each file of the package needs its own name);
    // the bytes may not.
    const std::vector<Attachment> before = attachments::all(note);
    const std::vector<Attachment> after = attachments::all(reopened);
    if (before.size() != after.size())
        std::abort();
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i].bytes != after[i].bytes)
            std::abort();
    }
    return 0;
}
