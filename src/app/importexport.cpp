/*
 * Moves notes in and out of files: it asks for the paths, reads documents into NoteData and writes
 * texts or Markdown. The choosers only return paths and touch no note; an empty result means the
 * user cancelled. importNotes() then turns each readable file into a note through readNote(),
 * passing it to the caller's callback as it goes. The Markdown writer reports failure as a message
 * and success as nullopt.
 */
#include "importexport.h"

#include "atomicfile.h"

#include "markdown.h"
#include "placement.h"
#include "richtext.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QTextDocument>

#include <algorithm>

namespace importexport {

QString exportSeparator()
{
    return u"\n\n" + QString(30, QChar(0x2014)) + u"\n\n";
}

QString exportText(const QStringList& noteTexts)
{
    // The separator stands only between texts: a single note is exported as it is, and an empty
    // list gives an empty string.
    return noteTexts.join(exportSeparator());
}

std::optional<QString> writeTextFile(const QString& path, const QString& text)
{
    return atomicfile::write(path, text.toUtf8());
}

bool isMarkdownPath(const QString& path)
{
    // Only the part after the last dot counts, in either case: "plan.v2.MD" is Markdown,
    // "plan.md.txt" is not.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"md" || suffix == u"markdown";
}

std::optional<QString> writeMarkdownFile(const std::vector<const QTextDocument*>& documents,
                                         const QString& path)
{
    QString error;
    if (markdown::writeFile(documents, path, &error))
        return std::nullopt;
    return error;
}

std::optional<NoteData> readNote(const QString& path, const QRectF& frame)
{
    QTextDocument document;
    // A file that cannot be read makes no note, and the caller gets no reason for it.
    if (!richtext::readDocumentFile(path, document))
        return std::nullopt;
    NoteData note;
    note.text = richtext::plainText(document);
    note.x = frame.x();
    note.y = frame.y();
    note.w = frame.width();
    note.h = frame.height();
    note.colorIndex = 0;
    note.fontName = QStringLiteral("System");
    note.fontSize = 14;
    // The rich form is kept only when there is one; otherwise rtfd stays at its default and the
    // note has just its plain text.
    if (auto rtfd = richtext::toFlatRtfd(document); rtfd && !rtfd->isEmpty())
        note.rtfd = std::move(*rtfd);
    return note;
}

std::vector<NoteData> importNotes(const QStringList& files,
                                  const std::optional<QRectF>& mainVisibleArea,
                                  const std::function<void(const NoteData&)>& addNote)
{
    std::vector<NoteData> made;
    for (int i = 0; i < files.size(); ++i) {
        // The frame follows the file's position in the list, not the number of notes made. If the
        // second of three files is unreadable, the others still get frames 0 and 2.
        auto note = readNote(files.at(i), placement::importFrame(i, mainVisibleArea));
        if (!note)
            continue;
        // Has to come before the move below, which empties the note. The callback gets a reference
        // into this loop's variable and must copy what it wants to keep.
        if (addNote)
            addNote(*note);
        made.push_back(std::move(*note));
    }
    return made;
}

namespace {

bool isRtfdPackage(const QFileInfo& info)
{
    // Both tests are needed: a plain file with this suffix is read as a file, and other folders
    // are there to be entered.
    return info.isDir() && info.suffix().compare(u"rtfd", Qt::CaseInsensitive) == 0;
}

// QFileDialog cannot choose files and folders at once: in the files mode, Open on
// a folder enters it. An RTFD package is a folder, so accepting it here lets it be
// chosen like a file (entering it and choosing its TXT.rtf works too).
class DocumentOpenDialog final : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        // The dialog is closed directly only if a package is among the choices and everything else
        // is a file or a package. "a.txt" with "b.rtfd" passes; "a.txt" alone, or a package with
        // an ordinary folder, takes QFileDialog's usual way with its own checks.
        const bool choosable =
            !files.isEmpty() &&
            std::any_of(files.begin(), files.end(),
                        [](const QString& f) { return isRtfdPackage(QFileInfo(f)); }) &&
            std::all_of(files.begin(), files.end(), [](const QString& f) {
                const QFileInfo info(f);
                return info.isFile() || isRtfdPackage(info);
            });
        if (choosable)
            QDialog::accept();
        else
            QFileDialog::accept();
    }
};

// The notes may skip the taskbar and lie behind other programs: the dialog comes
// to the front, application-modal.
int runActivated(QFileDialog& dialog)
{
    // Set before show(), since a change of modality has no effect on a window that is already
    // visible.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec();
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that does not exist; the dialog then starts in the
    // home folder.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

QStringList chooseImportFiles(QWidget* parent)
{
    DocumentOpenDialog dialog(parent, QCoreApplication::translate("ImportExport", "Import Notes"),
                              documentsFolder());
    // The native dialogs cannot let a package folder be chosen among files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // What an import makes, as a line below the dialog's own rows.
    dialog.setAccessibleDescription(texts::importMessage());
    // The grid exists only in Qt's own dialog, so this must follow the option set above. Should
    // the layout be of another kind, the hint is left out and the dialog still works. rowCount()
    // is the first free row, and the label spans all columns.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* hint = new QLabel(texts::importMessage(), &dialog);
        hint->setObjectName(QStringLiteral("importHint"));
        hint->setWordWrap(true);
        grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QCoreApplication::translate(
        "ImportExport", "Text and rich text (*.txt *.text *.md *.markdown *.rtf *.rtfd)"));
    dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("ImportExport", "Import"));
    if (runActivated(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString chooseExportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QCoreApplication::translate("ImportExport", "Export All Notes"),
                       documentsFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString text = QCoreApplication::translate("ImportExport", "Plain text (*.txt)");
    const QString markdown =
        QCoreApplication::translate("ImportExport", "Markdown (*.md *.markdown)");
    dialog.setNameFilters({text, markdown});
    dialog.selectNameFilter(text);
    // Added by the dialog only to a name typed without an extension.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(texts::exportFileName());
    // The filter chosen decides the extension of the name being typed.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, markdown](const QString& filter) {
                         const QString suffix =
                             filter == markdown ? QStringLiteral("md") : QStringLiteral("txt");
                         dialog.setDefaultSuffix(suffix);
                         const QStringList typed = dialog.selectedFiles();
                         if (typed.size() != 1)
                             return;
                         // Only the last extension is replaced: "my.notes.txt" becomes
                         // "my.notes.md" when Markdown is chosen. The name is set without its
                         // folder, so the dialog stays in the folder it shows.
                         const QString name = QFileInfo(typed.first()).completeBaseName();
                         if (!name.isEmpty())
                             dialog.selectFile(name + u'.' + suffix);
                     });
    if (runActivated(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The path alone carries the choice of format: the filter is not returned, but
    // isMarkdownPath() can tell from the extension.
    return dialog.selectedFiles().constFirst();
}

} // namespace importexport
