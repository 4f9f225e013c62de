/*
 * Exports a note as RTFD, RTF or Markdown to a place the user picks. exportNote() runs the dialog,
 * target() settles the path and format, and write() passes the document to the matching writer and
 * returns an error text or nothing. Each dialog runs its own event loop, in which the window and
 * the document can be destroyed, so both are held by guarded pointers that turn null.
 */
#include "noteexport.h"

#include "markdown.h"
#include "richtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTextDocument>

namespace noteexport {

namespace {

QString extension(Format format)
{
    switch (format) {
    case Format::Rtf:
        return QStringLiteral(".rtf");
    case Format::Markdown:
        return QStringLiteral(".md");
    // Leaves the switch for the return below, so a path without its own case still gets an
    // extension.
    case Format::Rtfd:
        break;
    }
    return QStringLiteral(".rtfd");
}

// Judges by the ending alone, ignoring case: “Plan.RTF” is Rtf. No value means the name leaves the
// format open and the filter has to decide.
std::optional<Format> formatOfName(const QString& path)
{
    if (path.endsWith(QLatin1String(".rtfd"), Qt::CaseInsensitive))
        return Format::Rtfd;
    if (path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        return Format::Rtf;
    if (path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) ||
        path.endsWith(QLatin1String(".markdown"), Qt::CaseInsensitive))
        return Format::Markdown;
    return std::nullopt;
}

// Compares whole translated texts, so the dialog must be given the very strings these filter
// functions return. An unknown filter counts as RTFD.
Format formatOfFilter(const QString& filter)
{
    if (filter == rtfFilter())
        return Format::Rtf;
    if (filter == markdownFilter())
        return Format::Markdown;
    return Format::Rtfd;
}

QString withoutExtension(const QString& name)
{
    // Cuts known extensions only: “List.markdown” becomes “List”, while “Version 1.2” keeps its
    // “.2”.
    if (formatOfName(name))
        return name.left(name.lastIndexOf(u'.'));
    return name;
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unset or not exist; the home folder stands in then.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// An application-modal message box over parent; Cancel when parent went away
// while it ran.
QMessageBox::StandardButton runMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                          const QString& text, QMessageBox::StandardButtons buttons)
{
    // On the heap because parent owns it: a parent destroyed during exec() deletes the box, the
    // pointer turns null and the cleanup then deletes nothing.
    const QPointer<QMessageBox> box = new QMessageBox(icon, QString(), text, buttons, parent);
    const auto cleanup = qScopeGuard([&box] { delete box.data(); });
    box->exec();
    return box ? box->standardButton(box->clickedButton()) : QMessageBox::Cancel;
}

} // namespace

QString proposedName(const QString& title)
{
    // Counts characters as the reader sees them, so the cut never splits a letter from its
    // combining accent or an emoji in half. The end is kept in UTF-16 units, as left() needs.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    qsizetype end = 0;
    for (int count = 0; count < proposedLength; ++count) {
        const qsizetype next = finder.toNextBoundary();
        // A title shorter than the limit runs out of boundaries; end then stays at its full
        // length.
        if (next < 0)
            break;
        end = next;
    }
    // A slash would leave the folder; a carriage return or tab from the first line
    // makes no sense in a file name.
    QString name;
    name.reserve(end);
    for (const QChar c : QStringView(title).left(end)) {
        if (c == u'/')
            name.append(u'-');
        else if (c.category() == QChar::Other_Control)
            name.append(u' ');
        else
            name.append(c);
    }
    // Trimmed after the replacing, so tabs at the ends go as well: “1/2 kg” followed by a tab
    // gives “1-2 kg”. A title of nothing but blanks falls back to the default name.
    name = name.trimmed();
    return name.isEmpty() ? QCoreApplication::translate("Note", "Note") : name;
}

QString rtfdFilter()
{
    return QCoreApplication::translate("Note", "RTFD document (*.rtfd)");
}

QString rtfFilter()
{
    return QCoreApplication::translate("Note", "Rich Text Format (*.rtf)");
}

QString markdownFilter()
{
    return QCoreApplication::translate("Note", "Markdown (*.md *.markdown)");
}

// A known extension in the name wins over the filter. With the RTF filter, “plan.md” stays
// Markdown, “plan” becomes “plan.rtf” and “plan.txt” becomes “plan.txt.rtf”.
Target target(const QString& chosenPath, const QString& selectedFilter)
{
    if (const std::optional<Format> format = formatOfName(chosenPath))
        return {chosenPath, *format};
    const Format format = formatOfFilter(selectedFilter);
    return {chosenPath + extension(format), format};
}

std::optional<QString> write(const QTextDocument& document, const Target& target)
{
    QString error;
    bool written = false;
    switch (target.format) {
    case Format::Rtf:
        written = richtext::writeRtfFile(document, target.path, &error);
        break;
    case Format::Markdown:
        written = markdown::writeFile({&document}, target.path, &error);
        break;
    case Format::Rtfd:
        written = richtext::writeRtfdPackage(document, target.path, &error);
        break;
    }
    if (written)
        return std::nullopt;
    // A writer may fail without saying why; the caller shows this text, so it must not be empty.
    if (error.isEmpty())
        error = QCoreApplication::translate("Note", "The note could not be exported to “%1”.")
                    .arg(QFileInfo(target.path).fileName());
    return error;
}

void exportNote(QWidget* parent, const QTextDocument& document, const QString& title)
{
    // The note may go away while a dialog runs (a command from a second start is
    // still served): every dialog is owned by the window and checked afterwards.
    const QPointer<QWidget> owner(parent);
    // Guarded apart from the window, since the reference alone would not tell that the document is
    // gone.
    const QPointer<const QTextDocument> note(&document);
    if (parent) {
        parent->window()->raise();
        parent->window()->activateWindow();
    }

    const QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QCoreApplication::translate("Note", "Export Note"), startFolder());
    // Deletes the dialog on every return below. It refers to the pointer above and so must be
    // declared after it.
    const auto cleanup = qScopeGuard([&dialog] { delete dialog.data(); });
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({rtfdFilter(), rtfFilter(), markdownFilter()});
    dialog->selectNameFilter(rtfdFilter());
    dialog->selectFile(proposedName(title) + extension(Format::Rtfd));
    // Switching the filter switches the extension of the name being typed.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [&dialog](const QString& filter) {
                         const QStringList typed = dialog->selectedFiles();
                         if (typed.size() != 1)
                             return;
                         // With the Markdown filter, “Plan.rtfd” becomes “Plan.md”, and “Plan.v2”
                         // becomes “Plan.v2.md”.
                         const QString name = withoutExtension(QFileInfo(typed.first()).fileName());
                         const Format format = formatOfFilter(filter);
                         if (!name.isEmpty())
                             dialog->selectFile(name + extension(format));
                     });
    // The order counts: the pointer is tested before selectedFiles() is called, as the dialog may
    // have gone with its window.
    if (dialog->exec() != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        return;

    const QString chosen = dialog->selectedFiles().constFirst();
    const Target where = target(chosen, dialog->selectedNameFilter());
    // The dialog asked about replacing the name it was given, not the one with the
    // extension added here.
    if (where.path != chosen && QFileInfo::exists(where.path)) {
        const QString question =
            QCoreApplication::translate("Note", "“%1” already exists. Do you want to replace it?")
                .arg(QFileInfo(where.path).fileName());
        // Only Yes goes on; a box destroyed with its window answers Cancel and ends the export
        // too.
        if (runMessageBox(owner, QMessageBox::Question, question,
                          QMessageBox::Yes | QMessageBox::Cancel) != QMessageBox::Yes)
            return;
    }
    // Tested after the last dialog that precedes the writing, because the document can vanish
    // during either one.
    if (!note)
        return;

    if (const std::optional<QString> error = write(*note, where))
        runMessageBox(owner, QMessageBox::Warning, *error, QMessageBox::Ok);
}

} // namespace noteexport
