/*
 * Shows one row per backup and hands the chosen file's path to the m_restore callback, then puts
 * its outcome in the status line. The path travels from the backup list through the row's user
 * data to restoreSelected. The window itself only reads backups; bringing notes back is left to
 * the callback.
 */
#include "restorewindow.h"

#include "backups.h"
#include "safefile.h"
#include "store.h"
#include "storejson.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString describe(const backups::Entry& entry)
{
    // A later copy of the same day shows its time too.
    QString day = QLocale().toString(entry.day, QLocale::LongFormat);
    if (entry.time.isValid())
        day += u' ' + QLocale().toString(entry.time, QLocale::ShortFormat);
    // The read is capped at the store's own size limit. A failed read and a failed decode both end
    // in the "cannot be read" row, so one bad backup does not hide the others.
    const std::optional<QByteArray> bytes =
        safefile::readRegularFile(entry.path, Store::maxFileBytes).bytes;
    const std::optional<StoreFile> stored = bytes ? storejson::decode(*bytes) : std::nullopt;
    if (!stored)
        return RestoreWindow::tr("%1 \u2014 cannot be read").arg(day);
    const backups::Summary summary = backups::summarize(stored->notes);
    QString text = summary.noteCount == 1
                       ? RestoreWindow::tr("%1 \u2014 1 note").arg(day)
                       : RestoreWindow::tr("%1 \u2014 %2 notes").arg(day).arg(summary.noteCount);
    for (const QString& line : summary.firstLines)
        text += u"\n    " + line;
    return text;
}

} // namespace

RestoreWindow::RestoreWindow(const QString& folder, Restore restore, QWidget* parent)
    : QDialog(parent)
    , m_restore(std::move(restore))
{
    setWindowTitle(tr("Restore Notes"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("Quillmote keeps a copy of the notes each day. Restoring adds the "
                                "notes of a copy that are missing now, and older texts of notes "
                                "as extra notes; it changes no current note."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QListWidget;
    // describe reads and decodes each backup here, so the window opens only after all of them have
    // been read.
    for (const backups::Entry& entry : backups::list(folder)) {
        auto* item = new QListWidgetItem(describe(entry), m_list);
        item->setData(Qt::UserRole, entry.path);
    }
    // The placeholder row carries no path and is not made current, which leaves the Restore button
    // disabled below.
    if (m_list->count() == 0)
        new QListWidgetItem(tr("No backups yet."), m_list);
    else
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);

    m_status = new QLabel;
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    // Restore has the apply role, so a click leaves the dialog open and the status line can show
    // the result. Close has the reject role and ends the dialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_restoreButton = buttons->addButton(tr("Restore"), QDialogButtonBox::ApplyRole);
    m_restoreButton->setEnabled(m_list->currentItem() != nullptr);
    connect(m_restoreButton, &QPushButton::clicked, this, &RestoreWindow::restoreSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A fixed size: the window manager then draws no resize handle along the
    // bottom edge, and the list scrolls.
    setFixedSize(520, 360);
}

void RestoreWindow::present(const QString& folder, Restore restore)
{
    // The window has no parent and frees itself on closing. QPointer turns null when that happens,
    // so a later call does not touch a deleted window.
    static QPointer<RestoreWindow> current;
    if (current)
        current->close();
    current = new RestoreWindow(folder, std::move(restore));
    current->setAttribute(Qt::WA_DeleteOnClose);
    current->show();
    current->raise();
    current->activateWindow();
}

void RestoreWindow::restoreSelected()
{
    const QListWidgetItem* item = m_list->currentItem();
    const QString path = item ? item->data(Qt::UserRole).toString() : QString();
    // Without a selection, or on the placeholder row, the path is empty and the callback is not
    // run.
    if (path.isEmpty())
        return;
    const std::variant<int, QString> outcome = m_restore(path);
    if (const QString* error = std::get_if<QString>(&outcome))
        m_status->setText(*error);
    else if (const int count = std::get<int>(outcome); count == 0)
        m_status->setText(tr("Every note of this backup is already there."));
    else
        m_status->setText(count == 1 ? tr("1 note brought back.")
                                     : tr("%1 notes brought back.").arg(count));
}
