/*
 * Shows a dialog with one check box per program found and hands the ticked programs to a callback,
 * which does the import and returns a count for the status line. The window neither adds notes nor
 * changes the set of imported keys itself; it uses that set only to word the labels. The free
 * functions handle those keys: parseKeys() and joinKeys() turn them from and into text, and
 * bring() consults and extends the set so that a note brought once is left out the next time.
 */
#include "importotherswindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace importothers {

// Skipping empty parts makes an empty stored text an empty set, not a set holding one empty key.
// Repeated lines collapse: "a", "", "b", "a" gives {a, b}.
QSet<QString> parseKeys(const QString& stored)
{
    QSet<QString> keys;
    for (const QString& line : stored.split(u'\n', Qt::SkipEmptyParts))
        keys.insert(line);
    return keys;
}

QString joinKeys(const QSet<QString>& keys)
{
    QStringList list(keys.begin(), keys.end());
    // A QSet has no fixed iteration order; sorting makes equal sets give the same text. A key must
    // not contain a line feed, or parseKeys() would read it back as two.
    list.sort();
    return list.join(u'\n');
}

int bring(const std::vector<otherstores::Found>& chosen, QSet<QString>& imported,
          const std::function<void(const NoteData&)>& addNote)
{
    int added = 0;
    for (const otherstores::Found& found : chosen) {
        // The notes to bring are picked once per entry, before its keys go in; a later entry is
        // checked against the set as extended so far.
        for (const otherstores::SourceNote& note : otherstores::notImported(found, imported)) {
            addNote(note.note);
            // Recorded only after addNote returns, so a note whose addNote throws is not marked as
            // imported.
            imported.insert(otherstores::sourceKey(found.program, note.sourceId));
            ++added;
        }
    }
    return added;
}

} // namespace importothers

namespace {

constexpr int shownFirstLines = 3;

// Builds the label of one check box. With 5 notes of which 2 are new, the first line ends in "5
// notes (3 already imported)"; up to three indented first lines follow, then a line for unreadable
// notes if there are any.
QString describe(const otherstores::Found& found, const QSet<QString>& imported)
{
    const int count = int(found.notes.size());
    const int fresh = int(otherstores::notImported(found, imported).size());
    const QString name = otherstores::programName(found.program);
    QString text = count == 1 ? ImportOthersWindow::tr("%1 \u2014 1 note").arg(name)
                              : ImportOthersWindow::tr("%1 \u2014 %2 notes").arg(name).arg(count);
    if (fresh < count)
        text += u' ' + ImportOthersWindow::tr("(%1 already imported)").arg(count - fresh);
    for (int i = 0; i < count && i < shownFirstLines; ++i) {
        // The index stays below both count and shownFirstLines, so a program with fewer than three
        // notes is not read past its end.
        const QString line = found.notes[std::size_t(i)].firstLine;
        text += u"\n    " + (line.isEmpty() ? ImportOthersWindow::tr("(empty)") : line.left(60));
    }
    if (!found.unreadable.empty())
        text += u"\n    " + (found.unreadable.size() == 1
                                 ? ImportOthersWindow::tr("1 note cannot be read and stays behind")
                                 : ImportOthersWindow::tr("%1 notes cannot be read and stay behind")
                                       .arg(found.unreadable.size()));
    return text;
}

} // namespace

ImportOthersWindow::ImportOthersWindow(std::vector<otherstores::Found> found,
                                       QSet<QString> imported, Import import, QWidget* parent)
    : QDialog(parent)
    , m_found(std::move(found))
    , m_import(std::move(import))
{
    setWindowTitle(tr("Import from Other Programs"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        m_found.empty()
            ? tr("No notes of another sticky-notes program were found on this computer.")
            : tr("Notes of these programs were found on this computer. Tick the ones to bring "
                 "into Quillmote; their own files stay as they are."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    // Boxes are added in the order of m_found, so m_boxes[i] belongs to m_found[i]; importTicked()
    // relies on this. Skipping or sorting entries here would import the wrong program.
    for (const otherstores::Found& program : m_found) {
        auto* box = new QCheckBox(describe(program, imported));
        box->setChecked(true);
        box->setAccessibleName(otherstores::programName(program.program));
        box->setAccessibleDescription(box->text());
        listLayout->addWidget(box);
        m_boxes.push_back(box);
    }
    listLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);

    m_status = new QLabel;
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // A button with ApplyRole triggers neither accepted nor rejected, so its click is connected
    // directly and the window stays open to show the outcome.
    m_importButton = buttons->addButton(tr("Import"), QDialogButtonBox::ApplyRole);
    m_importButton->setAccessibleName(tr("Import the ticked programs' notes"));
    m_importButton->setEnabled(!m_found.empty());
    m_importButton->setDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, &ImportOthersWindow::importTicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Return imports: the button box would otherwise make Close the default.
    m_importButton->setAutoDefault(true);
    m_importButton->setFocus();
    resize(520, 380);
}

void ImportOthersWindow::present(std::vector<otherstores::Found> found, QSet<QString> imported,
                                 Import import)
{
    // QPointer turns null when the window is deleted, which WA_DeleteOnClose brings about on
    // closing, so the test below never meets a dangling pointer.
    static QPointer<ImportOthersWindow> current;
    if (current)
        current->close();
    current = new ImportOthersWindow(std::move(found), std::move(imported), std::move(import));
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->show();
    current->raise();
    current->activateWindow();
}

void ImportOthersWindow::importTicked()
{
    std::vector<otherstores::Found> chosen;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i]->isChecked())
            chosen.push_back(m_found[i]);
    }
    if (chosen.empty()) {
        m_status->setText(tr("Tick a program to import its notes."));
        return;
    }
    // The callback must not be empty: calling an empty std::function throws.
    const int count = m_import(chosen);
    m_status->setText(count == 0   ? tr("Every note of these programs is already here.")
                      : count == 1 ? tr("1 note imported.")
                                   : tr("%1 notes imported.").arg(count));
    // With all boxes cleared, pressing Import again only asks for a tick instead of repeating the
    // import.
    for (QCheckBox* box : m_boxes)
        box->setChecked(false);
}
