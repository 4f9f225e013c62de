// The yardstick for start-up: a bare Qt program that opens N frameless text
// windows (200 unless given) holding a few lines each, spread like the notes.
#include "benchlayout.h"

#include <QApplication>
#include <QTextEdit>

#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    std::vector<std::unique_ptr<QTextEdit>> windows;
    for (int i = 0; i < count; ++i) {
        auto edit = std::make_unique<QTextEdit>();
        edit->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        edit->setPlainText(
            QStringLiteral("Note %1\n").arg(i) +
            QStringLiteral("Some words to remember, a list of things to do today. ").repeated(4));
        edit->setGeometry(QRect(benchNotePosition(i), QSize(240, 220)));
        edit->show();
        windows.push_back(std::move(edit));
    }
    return QApplication::exec();
}
