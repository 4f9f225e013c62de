// RTF reading into and writing from a QTextDocument.
#pragma once

#include "attachments.h"

#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <optional>
#include <vector>

class QTextDocument;

namespace rtf {

// The number a list's first item shows, on a QTextListFormat: Qt's own lists
// count from one, so this is kept for the RTF's sake and numbers the markers there.
inline constexpr int listStartProperty = QTextFormat::UserProperty + 0x157;

// Table cell edges (\cellx, twips) beyond this are made up; reading clamps them
// to it, so writing stays below it.
inline constexpr int maxCellEdge = 1'000'000;

// The bytes of a package's attachment by file name; absent when the package has none.
using AttachmentLookup = std::function<std::optional<QByteArray>(const QString& fileName)>;

// Replaces the document's content with the RTF's, best effort: broken input ends
// in whatever could be read, never a crash or a hang, in time linear in the input.
// False only when the bytes do not start as RTF ("{\rtf"), leaving the document as it was.
bool read(const QByteArray& bytes, QTextDocument& document, const AttachmentLookup& lookup = {});

enum class Pictures
{
    AsAttachments, // \NeXTGraphic references, the files returned beside the text (RTFD)
    Embedded,      // \pict \pngblip / \jpegblip inside the text (a plain .rtf file)
};

struct Written
{
    QByteArray rtf;
    std::vector<Attachment> attachments; // with unique, safe file names; empty when Embedded
};

[[nodiscard]] Written write(const QTextDocument& document, Pictures pictures);

} // namespace rtf
