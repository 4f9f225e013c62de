// The notes other sticky-notes programs keep on this computer, read as note
// records: each program's store is looked for where the program keeps it (its
// own XDG folders and its Flatpak folder), opened read-only and never locked.
#pragma once

#include "notedata.h"

#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace otherstores {

enum class Program
{
    Xpad,
    Gnote,
    Tomboy,
    KNotes,
    XfceNotes,
    MintSticky,
    GnomeSticky,
    Jorts,
};

// The folders the stores are found under; tests point them at fixtures.
struct Roots
{
    QString home;
    QString dataHome;   // $XDG_DATA_HOME, else home/.local/share
    QString configHome; // $XDG_CONFIG_HOME, else home/.config
};

// The roots of the user running us.
[[nodiscard]] Roots systemRoots();
// Roots under a home folder with the default XDG folders.
[[nodiscard]] Roots rootsUnder(const QString& home);

struct SourceNote
{
    QString sourceId; // stable within its program: a file name, a UUID
    NoteData note;    // frame already in design coordinates
    QString firstLine;
};

struct Unreadable
{
    QString sourceId;
    QString reason; // for people, in English like the program's own log
};

struct Found
{
    Program program = Program::Xpad;
    QStringList stores; // the files or folders read
    std::vector<SourceNote> notes;
    std::vector<Unreadable> unreadable;
};

// Where the notes go: the primary screen in Qt coordinates (frames the other
// program stored are converted from it) and the main visible area in design
// coordinates (notes without a stored position cascade inside it).
struct Screen
{
    QRectF primary{0, 0, 1920, 1080};
    std::optional<QRectF> mainVisible;
};

// The program's name as its users know it.
[[nodiscard]] QString programName(Program program);
// "xpad", "gnote", … : the first half of a source key.
[[nodiscard]] QString programTag(Program program);
// The key remembered for an imported note: "<tag>:<source id>". Tomboy's notes
// share Gnote's tag: Gnote keeps the ids of the Tomboy notes it takes over.
[[nodiscard]] QString sourceKey(Program program, const QString& sourceId);

// Every program with a store that holds at least one note or one unreadable note.
[[nodiscard]] std::vector<Found> findAll(const Roots& roots, const Screen& screen);
// One program's store; absent when it has none.
[[nodiscard]] std::optional<Found> find(Program program, const Roots& roots, const Screen& screen);

// The notes of found not yet imported (their key not in imported).
[[nodiscard]] std::vector<SourceNote> notImported(const Found& found,
                                                  const QSet<QString>& imported);

} // namespace otherstores
