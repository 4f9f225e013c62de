// A store file with n notes of some length, half of them with rich text,
// spread over a 1440 × 900 screen.
#pragma once

#include "benchlayout.h"
#include "notedata.h"
#include "richtext.h"
#include "storejson.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// Builds the notes in memory, with text, place and colour following from the index alone, so that
// runs stay comparable. Odd notes keep an unset rtfd and carry plain text only.
inline StoreFile benchNotes(int count)
{
    StoreFile file;
    for (int i = 0; i < count; ++i) {
        NoteData note;
        note.text =
            QStringLiteral("Note %1\n").arg(i) +
            QStringLiteral("Some words to remember, a list of things to do today. ").repeated(4);
        note.x = benchNotePosition(i).x();
        note.y = benchNotePosition(i).y();
        note.colorIndex = i % 7;
        if (i % 2 == 0) {
            QTextDocument document;
            QTextCursor cursor(&document);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.insertText(QStringLiteral("Note %1\n").arg(i), bold);
            // section() from 1 gives all that follows the first line break, so the bold heading
            // plus this rest spell out note.text again: "Note 0", then the repeated words.
            cursor.insertText(note.text.section(u'\n', 1), QTextCharFormat());
            note.rtfd = richtext::toFlatRtfd(document);
        }
        file.notes.push_back(note);
    }
    return file;
}
