// Fetches the version feed over HTTP(S) and decodes it.
#pragma once

#include "updateinfo.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class UpdateChecker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateChecker)

public:
    using Done = std::function<void(std::optional<UpdateInfo>)>;

    static constexpr std::chrono::milliseconds defaultTimeout{15000};

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Loads the TLS library and its settings on a worker thread, for a fetch
    // that is coming: the first HTTPS request would otherwise load them on
    // the caller's thread, a pause of tens of milliseconds.
    static void prepare();

    // Maximum time without any data arriving before the fetch is given up.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    [[nodiscard]] std::chrono::milliseconds transferTimeout() const { return m_timeout; }

    // GET of feed, bypassing every cache. done runs later on this object's
    // thread with the decoded record, or none when the fetch failed (transport
    // error, timeout, status other than 200, empty body, undecodable feed). It
    // never runs once this checker is destroyed; pending fetches are aborted.
    void fetch(const QUrl& feed, Done done);

private:
    void finish(QNetworkReply* reply, const Done& done);

    QNetworkAccessManager* m_network;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};
