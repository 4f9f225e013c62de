// What a note needs from the application that owns it. The application
// controller implements it; tests can supply their own.
#pragma once

#include <QObject>
#include <QRectF>

#include <vector>

class NoteController;
class Speller;

class NoteHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A saved property of a note changed; restarts the save timer.
    virtual void noteChanged() = 0;
    // Closes the note, drops it from the list and saves at once.
    virtual void remove(NoteController* note) = 0;
    // Preferences read at the moment of use.
    [[nodiscard]] virtual int gridSize() const = 0;
    [[nodiscard]] virtual bool magneticEdges() const = 0;
    // Every open note, in list order (the note itself included).
    [[nodiscard]] virtual std::vector<NoteController*> noteList() const = 0;
    // The spelling service shared by every note; none: no spell checking.
    [[nodiscard]] virtual Speller* speller() const { return nullptr; }
    // False while the notes are hidden: nothing to get ready for showing.
    [[nodiscard]] virtual bool notesShown() const { return true; }
    // A right-click on a note's top bar, at a global position; called from the
    // event loop, after the click's own handling is over.
    virtual void showCommandMenu(QPoint globalPos) { Q_UNUSED(globalPos); }
};
