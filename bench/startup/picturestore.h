// 40 notes, each with one 900 × 900 picture of random noise: a notes.json of
// about 130 MB, as a user who pastes screenshots builds one.
#pragma once

#include "attachments.h"
#include "notedata.h"
#include "richtext.h"
#include "storejson.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

// Takes each note from random pixels through PNG bytes to an attachment in a text document, from
// which both its plain text and its flat RTFD are drawn. Noise hardly compresses, which keeps the
// pictures large.
inline constexpr int pictureNotes = 40;

inline StoreFile pictureStore()
{
    // The fixed seed gives the same pixels on each run; one generator serves all notes, so their
    // pictures differ.
    QRandomGenerator random(42);
    StoreFile file;
    for (int i = 0; i < pictureNotes; ++i) {
        QImage noise(900, 900, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            // RGB32 holds a pixel in four bytes, so a row is 900 quint32 values.
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            random.fillRange(line, noise.width());
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");

        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("Picture %1\n").arg(i));
        attachments::insert(cursor, Attachment{QStringLiteral("noise-%1.png").arg(i), png},
                            QSizeF(200, 200));
        NoteData note;
        note.text = richtext::plainText(document);
        note.rtfd = richtext::toFlatRtfd(document);
        // Eight columns and five rows: note 39 lands at 20 + 7 * 170 = 1210 and 60 + 4 * 160 =
        // 700.
        note.x = 20 + (i % 8) * 170;
        note.y = 60 + (i / 8) * 160;
        note.w = 240;
        note.h = 260;
        note.colorIndex = i % 7;
        file.notes.push_back(note);
    }
    return file;
}
