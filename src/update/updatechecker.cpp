/*
 * Turns a feed address into a decoded record: the first fetch loads the module and makes the fetch
 * object that later calls reuse, then each reply is decoded and handed on. With or without a
 * module, the answer comes through the same callback after fetch() has returned.
 */
#include "updatechecker.h"

#include "fetchmodule.h"

#include <QMetaObject>
#include <QThreadPool>

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
{}

// The fetch, a child, aborts what is pending without answering.
UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::prepare()
{
    // The folders are worked out on the caller's thread and copied into the task, which uses no
    // checker.
    QThreadPool::globalInstance()->start(
        [folders = fetchmodule::defaultFolders()] { fetchmodule::preload(folders); });
}

void UpdateChecker::setTransferTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void UpdateChecker::setModuleFolders(QStringList folders)
{
    m_moduleFolders = std::move(folders);
}

void UpdateChecker::fetch(const QUrl& feed, Done done)
{
    // After a failed load this stays null, so the next fetch tries again.
    if (m_fetch == nullptr) {
        const feedfetch::Create create =
            fetchmodule::load(m_moduleFolders.value_or(fetchmodule::defaultFolders()));
        if (create != nullptr)
            m_fetch = create(feedfetch::interfaceVersion, this);
    }
    if (m_fetch == nullptr) {
        // Without the module the check fails as an unreachable server does,
        // and answers later as well.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    m_fetch->get(feed, m_timeout, [done = std::move(done)](std::optional<QByteArray> body) {
        std::optional<UpdateInfo> info;
        if (body && !body->isEmpty())
            info = UpdateInfo::decode(*body);
        done(std::move(info));
    });
}
