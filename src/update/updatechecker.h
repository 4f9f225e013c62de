// Fetches the version feed over HTTP(S) and decodes it. The fetch itself is
// done by a module loaded at the first check (fetchmodule.h).
#pragma once

#include "updateinfo.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class FeedFetch;

class UpdateChecker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateChecker)

public:
    using Done = std::function<void(std::optional<UpdateInfo>)>;

    static constexpr std::chrono::milliseconds defaultTimeout{15000};

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Loads the fetch module and through it the TLS library and its settings
    // on a worker thread, for a fetch that is coming: the first HTTPS request
    // would otherwise load them on the caller's thread, a pause of tens of
    // milliseconds.
    static void prepare();

    // Maximum time without any data arriving before the fetch is given up.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] std::chrono::milliseconds transferTimeout() const { return m_timeout; }

    // Where the fetch module is looked for at the next fetch that has none
    // yet; fetchmodule::defaultFolders() unless set.
    void setModuleFolders(QStringList folders);

    // GET of feed, bypassing every cache. done runs later on this object's
    // thread with the decoded record, or none when the fetch failed (no fetch
    // module, transport error, timeout, status other than 200, empty body,
    // undecodable feed). It never runs once this checker is destroyed;
    // pending fetches are aborted.
    void fetch(const QUrl& feed, Done done);

private:
    std::optional<QStringList> m_moduleFolders;
    // Made by the module, owned by this object as its child.
    FeedFetch* m_fetch = nullptr;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};
