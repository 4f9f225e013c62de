// Quillmote's entry point: parse the command line, hand it to a running
// instance if there is one, else become the instance and run the notes.
#include "appcontroller.h"
#include "commandline.h"
#include "cursorrest.h"
#include "displayserver.h"
#include "ownerlock.h"
#include "singleinstance.h"
#include "store.h"
#include "translations.h"
#include "uigaplog.h"
#include "unixsignals.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Said on stderr and, where a display is at hand, in an alert.
int refuse(int argc, char* argv[], const QString& text)
{
    print(stderr, QStringLiteral("quillmote: ") + text + u'\n');
    if (!displayserver::hasGraphicalSession())
        return 1;
    std::optional<QApplication> application;
    if (QCoreApplication::instance() == nullptr)
        application.emplace(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillmote"), text);
    box.exec();
    return 1;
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
    // One writer per notes file, whatever session or runtime folder a start
    // has: the owner lock beside the file is held until the process ends.
    std::optional<Store> store;
    std::optional<OwnerLock> owner;
    QString refusal;
    QString findText;
    {
        // Parsing and handing over need no display: a second start never opens one.
        QCoreApplication probe(argc, argv);
        translations::install(probe);
        CommandLine line = commandline::parse(QCoreApplication::arguments());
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
        if (line.noteFromInput) {
            const commandline::NoteText note = commandline::readNoteText(stdin);
            if (note.error) {
                print(stderr, QStringLiteral("quillmote: ") + *note.error + u'\n');
                return 1;
            }
            line.noteText = note.text;
        }
        command = line.command;
        if (singleinstance::privateFolder().isEmpty()) {
            print(stderr, QCoreApplication::translate(
                              "main", "quillmote: no private folder can be made for the "
                                      "instance socket (XDG_RUNTIME_DIR, ~/.cache, ~).\n"));
            return 1;
        }
        findText = command == AppCommand::NewNote ? line.noteText : line.findText;
        lock.emplace();
        if (!lock->locked()) {
            print(stderr,
                  QCoreApplication::translate(
                      "CommandLine", "quillmote: another start is still starting; try again.") +
                      u'\n');
            return 1;
        }
        switch (singleinstance::forward(commandline::message(line))) {
        case singleinstance::Outcome::Forwarded:
            return 0;
        case singleinstance::Outcome::Failed:
            print(stderr, QCoreApplication::translate(
                              "CommandLine", "quillmote: the running Quillmote does not answer.") +
                              u'\n');
            return 1;
        case singleinstance::Outcome::Alone:
            break;
        }
        store.emplace();
        // Another user's folder or file: not a lock, not a byte written there,
        // and no quiet fall-back to another folder either.
        if (const std::optional<QString> foreign = store->ownershipProblem()) {
            refusal = *foreign;
        } else if (owner.emplace(store->folder());
                   owner->take() == OwnerLock::Outcome::HeldByOther) {
            // The owner runs in another session: its own socket, if it says where.
            const QString socket = owner->announcedSocket();
            if (singleinstance::isPrivateSocket(socket) &&
                singleinstance::forward(commandline::message(line), socket) ==
                    singleinstance::Outcome::Forwarded)
                return 0;
            const std::optional<OwnerLock::Holder> holder = owner->holder();
            refusal = QCoreApplication::translate(
                          "main", "Another Quillmote (host %1, process %2) owns the notes in "
                                  "%3. This start changes nothing; use that one, or quit it first.")
                          .arg(holder ? holder->host : QStringLiteral("?"),
                               holder ? QString::number(holder->pid) : QStringLiteral("?"),
                               store->folder());
        } else if (command == AppCommand::Quit) {
            return 0; // nothing runs, nothing to quit
        }
    }
    if (!refusal.isEmpty()) {
        lock.reset(); // other starts need not wait for the alert
        return refuse(argc, argv, refusal);
    }

    if (!displayserver::hasGraphicalSession()) {
        print(stderr, QCoreApplication::translate(
                          "main", "quillmote: no graphical session is available (neither "
                                  "DISPLAY nor WAYLAND_DISPLAY is set).\n"));
        return 1;
    }

    QApplication application(argc, argv);
    // The accessibility bridge (as the event loop starts), the menus and the
    // tray all ask for the session bus; connecting means waiting on the bus
    // daemon, done on another thread while this one gets on with the launch.
    QThreadPool::globalInstance()->start([] { (void)QDBusConnection::sessionBus(); });
    translations::install(application);
    QApplication::setQuitOnLastWindowClosed(false);
    const CursorRest cursorRest;

    // Without the server every later start would become another instance.
    InstanceServer server;
    if (!server.listen()) {
        lock.reset();
        return refuse(argc, argv,
                      QCoreApplication::translate("main", "Cannot listen on %1.")
                          .arg(singleinstance::socketPath()));
    }
    owner->announce(server.serverName());
    lock.reset();

    AppController controller(*store, prefs::defaultFile());
    UnixSignals signalWatcher;
    // The owner lock went with a store folder that was moved away or deleted:
    // taken again at once, before a start from another session could take it.
    controller.setFolderReplacedHandler([&owner, &server, &controller, &store] {
        switch (owner->retake()) {
        case OwnerLock::Outcome::Owned:
            owner->announce(server.serverName());
            break;
        case OwnerLock::Outcome::Unavailable:
            break; // no folder there now; taken once it is back
        case OwnerLock::Outcome::HeldByOther:
            // Another start owns the new folder: one owner only. What is typed
            // here is merged into its notes by the save, then this one goes.
            controller.saveNow();
            print(stderr, QCoreApplication::translate(
                              "main", "quillmote: another Quillmote took over the notes in "
                                      "%1; this one saved and quits.\n")
                              .arg(store->folder()));
            QTimer::singleShot(0, &controller, [] { QCoreApplication::exit(0); });
            break;
        }
    });

    QObject::connect(&controller, &AppController::quitRequested, &application,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&signalWatcher, &UnixSignals::terminationRequested, &controller,
                     &AppController::terminate);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &controller,
                     &AppController::saveNow);
    // Logging out: save while the session manager still waits for us.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &controller,
                     [&controller](QSessionManager&) { controller.saveNow(); });
    QObject::connect(&server, &InstanceServer::messageReceived, &controller,
                     &AppController::handleMessage);
    controller.setOutsideWaiting([&server, &signalWatcher] {
        return server.hasWaitingClient() || signalWatcher.isPending();
    });

    const std::unique_ptr<UiGapLog> gapLog = UiGapLog::fromEnvironment();

    QTimer::singleShot(0, &controller, [&controller, command, findText] {
        controller.launch();
        if (command != AppCommand::Show)
            controller.execute(command, findText);
    });
    return QApplication::exec();
}
