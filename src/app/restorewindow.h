// The window that lists the daily backups and brings notes back from one.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <variant>

class QLabel;
class QListWidget;
class QPushButton;

class RestoreWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreWindow)
public:
    // Given a backup's path: the number of notes brought back, or an error text.
    using Restore = std::function<std::variant<int, QString>(const QString&)>;

    RestoreWindow(const QString& folder, Restore restore, QWidget* parent = nullptr);

    // Builds the window afresh (closing an open one) and brings it to the front.
    static void present(const QString& folder, Restore restore);

    [[nodiscard]] QListWidget* list() const { return m_list; }
    [[nodiscard]] QLabel* status() const { return m_status; }
    // Restores the selected backup; what the status line then says.
    void restoreSelected();

private:
    Restore m_restore;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_restoreButton = nullptr;
};
