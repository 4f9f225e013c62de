/*
 * Turns what other sticky-notes programs keep on disk into placed notes ready for import.
 * findAll() runs find() for each program; find() has the matching reader load a store, then
 * place() drops repeats, gives each note a frame in design coordinates and takes its first line.
 * Readers report frames in their own program's terms, so the coordinate work happens only here,
 * after reading. sourceKey() gives a note its lasting identity, and notImported() compares those
 * keys with the ones already imported.
 */
#include "otherstores.h"

#include "coordinates.h"
#include "docbuilder.h"
#include "placement.h"
#include "readers.h"
#include "safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace otherstores {

namespace detail {

std::optional<QByteArray> readFile(const QString& path, QString* why)
{
    // safefile opens read-only and refuses FIFOs and devices; nothing is locked.
    safefile::ReadResult result = safefile::readRegularFile(path, maxStoreFileBytes);
    // An absent result leaves a non-empty reason in why, if the caller passed one. Callers rely on
    // that, because an empty reason elsewhere means a note to skip silently.
    if (!result.bytes && why)
        *why = result.error.isEmpty() ? QStringLiteral("cannot be read") : result.error;
    return std::move(result.bytes);
}

QStringList existingFolders(const QStringList& candidates)
{
    QStringList folders;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!info.isDir())
            continue;
        // The canonical path resolves symbolic links, so two candidates that lead to the same
        // folder yield one entry and its notes are read once.
        const QString canonical = info.canonicalFilePath();
        if (!folders.contains(canonical))
            folders.append(canonical);
    }
    return folders;
}

QString flatpakFolder(const Roots& roots, const QString& appId, const QString& kind)
{
    // Built from home and not from dataHome, so an XDG_DATA_HOME override does not move it.
    return roots.home + u"/.var/app/" + appId + u'/' + kind;
}

} // namespace detail

namespace {

QString envFolder(const char* name, const QString& fallback)
{
    // An unset variable reads as an empty string and takes the fallback, just as an empty one
    // does.
    const QString value = qEnvironmentVariable(name);
    // The XDG rules: a relative path is ignored.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

std::optional<detail::ReadStore> read(Program program, const Roots& roots)
{
    switch (program) {
    case Program::Xpad:
        return detail::readXpad(roots);
    case Program::Gnote:
        return detail::readGnote(roots);
    case Program::Tomboy:
        return detail::readTomboy(roots);
    case Program::KNotes:
        return detail::readKNotes(roots);
    case Program::XfceNotes:
        return detail::readXfceNotes(roots);
    case Program::MintSticky:
        return detail::readMintSticky(roots);
    case Program::GnomeSticky:
        return detail::readGnomeSticky(roots);
    case Program::Jorts:
        return detail::readJorts(roots);
    }
    // Reached only by a value outside the enumeration. It then looks like a program without a
    // store.
    return std::nullopt;
}

// findAll() walks this list, so its order is the order of the results. A new program needs an
// entry here as well as a case in each switch.
constexpr Program allPrograms[] = {
    Program::Xpad,      Program::Gnote,      Program::Tomboy,      Program::KNotes,
    Program::XfceNotes, Program::MintSticky, Program::GnomeSticky, Program::Jorts,
};

// Takes the store by value and moves its notes out one by one.
Found place(Program program, detail::ReadStore store, const Screen& screen)
{
    Found found;
    found.program = program;
    found.stores = std::move(store.stores);
    found.unreadable = std::move(store.unreadable);
    // Counts only the notes without a usable frame, so those that bring their own leave no gaps in
    // the cascade.
    qsizetype cascade = 0;
    QSet<QString> seen;
    for (detail::ReadNote& read : store.notes) {
        // The same note in the program's own folder and in its Flatpak folder.
        if (seen.contains(read.sourceId))
            continue;
        // The first copy wins, which makes the order in which a reader lists its folders decide
        // which one is kept.
        seen.insert(read.sourceId);
        NoteData& note = read.note;
        QRectF frame;
        if (read.qtFrame && read.qtFrame->isValid()) {
            frame = coordinates::toDesign(*read.qtFrame, screen.primary);
        } else {
            frame = placement::importFrame(cascade++, screen.mainVisible);
            // Design coordinates grow upwards, so the visual top is y plus height. A cascade frame
            // at y 500 with height 200 has its top at 700; with a stored height of 120 it moves to
            // y 580. The top must be computed before setSize() changes the height.
            if (read.size && read.size->isValid()) {
                // Keep the top edge where the cascade put it.
                const double top = frame.y() + frame.height();
                frame.setSize(*read.size);
                frame.moveTop(top - frame.height());
            }
        }
        // We have no hidden note of our own: folded to its top bar is the nearest
        // thing to out of sight, and one double-click brings it back.
        if (read.hidden || note.collapsed.value_or(false)) {
            // Folding comes after placement because it works on the final frame. The height before
            // folding is kept in expandedHeight so that the note can be opened again.
            placement::CollapseInput fold;
            fold.frame = frame;
            fold.collapse = true;
            const placement::CollapseResult folded = placement::collapseFrame(fold);
            frame = folded.frame;
            note.collapsed = true;
            note.expandedHeight = folded.expandedHeight;
        }
        note.x = frame.x();
        note.y = frame.y();
        note.w = frame.width();
        note.h = frame.height();
        SourceNote source;
        source.sourceId = read.sourceId;
        // Must precede the move below: note refers into read, and its text is gone once it has
        // been moved.
        source.firstLine = importdoc::firstLine(note.text);
        source.note = std::move(note);
        found.notes.push_back(std::move(source));
    }
    return found;
}

} // namespace

Roots rootsUnder(const QString& home)
{
    return {home, home + u"/.local/share", home + u"/.config"};
}

Roots systemRoots()
{
    Roots roots = rootsUnder(QDir::homePath());
    // The default built by rootsUnder() is passed in as the fallback and stays when the variable
    // is unusable.
    roots.dataHome = envFolder("XDG_DATA_HOME", roots.dataHome);
    roots.configHome = envFolder("XDG_CONFIG_HOME", roots.configHome);
    return roots;
}

QString programName(Program program)
{
    // Names that are plain proper names stay untranslated; descriptive ones go through
    // translate().
    switch (program) {
    case Program::Xpad:
        return QStringLiteral("Xpad");
    case Program::Gnote:
        return QStringLiteral("Gnote");
    case Program::Tomboy:
        return QStringLiteral("Tomboy");
    case Program::KNotes:
        return QStringLiteral("KNotes");
    case Program::XfceNotes:
        return QCoreApplication::translate("ImportOthers", "Xfce Notes");
    case Program::MintSticky:
        return QCoreApplication::translate("ImportOthers", "Sticky Notes (Linux Mint)");
    case Program::GnomeSticky:
        return QCoreApplication::translate("ImportOthers", "Sticky Notes (GNOME)");
    case Program::Jorts:
        return QStringLiteral("Jorts");
    }
    return {};
}

QString programTag(Program program)
{
    // Tags are part of the keys that notImported() compares, so changing one makes notes imported
    // earlier look new again.
    switch (program) {
    case Program::Xpad:
        return QStringLiteral("xpad");
    case Program::Gnote:
        return QStringLiteral("gnote");
    case Program::Tomboy:
        return QStringLiteral("tomboy");
    case Program::KNotes:
        return QStringLiteral("knotes");
    case Program::XfceNotes:
        return QStringLiteral("xfce4-notes");
    case Program::MintSticky:
        return QStringLiteral("mint-sticky");
    case Program::GnomeSticky:
        return QStringLiteral("vixalien-sticky");
    case Program::Jorts:
        return QStringLiteral("jorts");
    }
    return {};
}

QString sourceKey(Program program, const QString& sourceId)
{
    // Gnote carries Tomboy's notes over with their ids: one note, whichever
    // program it is brought from first.
    const Program family = program == Program::Tomboy ? Program::Gnote : program;
    // With the source id "ab12", both Gnote and Tomboy give "gnote:ab12", while Xpad gives
    // "xpad:ab12".
    return programTag(family) + u':' + sourceId;
}

std::optional<Found> find(Program program, const Roots& roots, const Screen& screen)
{
    std::optional<detail::ReadStore> store = read(program, roots);
    // A store with nothing but unreadable notes is still reported, so that their reasons can be
    // shown. An empty one counts as absent.
    if (!store || (store->notes.empty() && store->unreadable.empty()))
        return std::nullopt;
    return place(program, std::move(*store), screen);
}

std::vector<Found> findAll(const Roots& roots, const Screen& screen)
{
    std::vector<Found> all;
    for (const Program program : allPrograms) {
        if (auto found = find(program, roots, screen))
            all.push_back(std::move(*found));
    }
    return all;
}

std::vector<SourceNote> notImported(const Found& found, const QSet<QString>& imported)
{
    std::vector<SourceNote> fresh;
    // Returns copies in their original order and leaves found untouched. Only imported is
    // consulted, so two Found results sharing a key are not compared with each other.
    for (const SourceNote& note : found.notes) {
        if (!imported.contains(sourceKey(found.program, note.sourceId)))
            fresh.push_back(note);
    }
    return fresh;
}

} // namespace otherstores
