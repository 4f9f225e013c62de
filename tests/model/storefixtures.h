// Note lists shared by the store tests and the store_writer helper.
#pragma once

#include "notedata.h"

#include <QRandomGenerator>

#include <vector>

namespace storefixtures {

// `count` notes of a few lines each; `pictures` of them carry `pictureBytes`
// of incompressible rich text. The same seed gives the same list.
inline std::vector<NoteData> notes(int count, int pictures, qsizetype pictureBytes,
                                   quint32 seed = 1)
{
    QRandomGenerator random(seed);
    std::vector<NoteData> list;
    list.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        NoteData note;
        QByteArray id(16, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(id.data()), 4);
        note.id = QUuid::fromRfc4122(id);
        note.text =
            QStringLiteral("Note %1\nBuy milk, call Ada about the \"plan\".\nTschüss ✓").arg(i);
        note.x = 10.25 * i;
        note.y = 400 - 0.1 * i;
        note.colorIndex = i % 7;
        note.fontName = QStringLiteral("Helvetica Neue");
        QByteArray rtf =
            "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs28 Note " +
            QByteArray::number(i) + "\\par Buy milk, call Ada.\\par}";
        if (i < pictures) {
            QByteArray picture(pictureBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
            rtf += picture;
        }
        note.rtfd = rtf;
        if (i % 3 == 0)
            note.translucent = i % 2 == 0;
        if (i % 5 == 0) {
            note.collapsed = true;
            note.expandedHeight = 220;
            note.h = 30;
        }
        list.push_back(std::move(note));
    }
    return list;
}

} // namespace storefixtures
