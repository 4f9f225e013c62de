// Quillmote's entry point: parse the command line, hand it to a running
// instance if there is one, else become the instance and run the notes.
#include "appcontroller.h"
#include "appmenus.h"
#include "commandline.h"
#include "displayserver.h"
#include "singleinstance.h"
#include "unixsignals.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    displayserver::preferXcbOnWayland();
    QCoreApplication::setApplicationName(QStringLiteral("Quillmote"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMOTE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmote"));

    // Until this start listens on the instance socket (or has handed its command
    // over), no other start may look at it.
    std::optional<singleinstance::StartLock> lock;
    AppCommand command = AppCommand::Show;
    {
        // Parsing and handing over need no display: a second start never opens one.
        const QCoreApplication probe(argc, argv);
        const CommandLine line = commandline::parse(QCoreApplication::arguments());
        if (line.error) {
            print(stderr, *line.error + u'\n' + line.helpText);
            return 1;
        }
        if (line.help) {
            print(stdout, line.helpText);
            return 0;
        }
        if (line.version) {
            print(stdout,
                  QStringLiteral("Quillmote ") + QCoreApplication::applicationVersion() + u'\n');
            return 0;
        }
        command = line.command;
        lock.emplace();
        if (!lock->locked()) {
            print(stderr,
                  QStringLiteral("quillmote: another start is still starting; try again.\n"));
            return 1;
        }
        switch (singleinstance::forward(commandline::name(command))) {
        case singleinstance::Outcome::Forwarded:
            return 0;
        case singleinstance::Outcome::Failed:
            print(stderr, QStringLiteral("quillmote: the running Quillmote does not answer.\n"));
            return 1;
        case singleinstance::Outcome::Alone:
            break;
        }
        if (command == AppCommand::Quit)
            return 0; // nothing runs, nothing to quit
    }

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appmenus::programIcon());

    InstanceServer server;
    if (!server.listen())
        print(stderr, QStringLiteral("quillmote: cannot listen on ") +
                          singleinstance::socketPath() + u'\n');
    lock.reset();

    AppController controller;
    UnixSignals signalWatcher;

    QObject::connect(&controller, &AppController::quitRequested, &application,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &controller,
                     &AppController::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &controller,
                     &AppController::saveNow);
    // Logging out: save while the session manager still waits for us.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager&) { controller.saveNow(); });
    QObject::connect(&server, &InstanceServer::messageReceived, &controller,
                     &AppController::handleMessage);

    QTimer::singleShot(0, &controller, [&controller, command] {
        controller.launch();
        if (command != AppCommand::Show)
            controller.execute(command);
    });
    return QApplication::exec();
}
