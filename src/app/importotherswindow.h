// The window that lists the other sticky-notes programs found on this computer
// and brings the notes of those the user ticks.
#pragma once

#include "otherstores.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace importothers {

// The keys of the notes imported before ("<program>:<id>"), as the
// preferences keep them: one a line.
[[nodiscard]] QSet<QString> parseKeys(const QString& stored);
[[nodiscard]] QString joinKeys(const QSet<QString>& keys);

// Hands every note of the chosen programs not imported before to addNote and
// adds its key to imported. Returns how many notes were added.
int bring(const std::vector<otherstores::Found>& chosen, QSet<QString>& imported,
          const std::function<void(const NoteData&)>& addNote);

} // namespace importothers

class ImportOthersWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportOthersWindow)
public:
    // Given the programs ticked: imports them and returns how many notes came.
    using Import = std::function<int(const std::vector<otherstores::Found>&)>;

    ImportOthersWindow(std::vector<otherstores::Found> found, QSet<QString> imported, Import import,
                       QWidget* parent = nullptr);

    // Builds the window afresh (closing an open one) and brings it to the front.
    static void present(std::vector<otherstores::Found> found, QSet<QString> imported,
                        Import import);

    [[nodiscard]] const std::vector<QCheckBox*>& boxes() const { return m_boxes; }
    [[nodiscard]] QLabel* status() const { return m_status; }
    // Imports the ticked programs; the status line tells the outcome.
    void importTicked();

private:
    std::vector<otherstores::Found> m_found;
    Import m_import;
    std::vector<QCheckBox*> m_boxes;
    QLabel* m_status = nullptr;
    QPushButton* m_importButton = nullptr;
};
