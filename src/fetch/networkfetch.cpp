// The update check's fetch over Qt Network, the program's one user of it.
#include "feedfetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

namespace {

class NetworkFetch final : public QObject, public FeedFetch
{
    Q_DISABLE_COPY_MOVE(NetworkFetch)

public:
    explicit NetworkFetch(QObject* parent)
        : QObject(parent)
    {
        // No disk cache is set, and none should be: the feed must always be fresh.
        m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    ~NetworkFetch() override
    {
        // Pending replies are children of the manager; drop their connections
        // first so that aborting them in the manager's destructor reports nothing.
        const QList<QNetworkReply*> replies = m_network.findChildren<QNetworkReply*>();
        for (QNetworkReply* reply : replies) {
            reply->disconnect(this);
            reply->abort();
        }
    }

    void get(const QUrl& feed, std::chrono::milliseconds transferTimeout, Done done) override
    {
        QNetworkRequest request(feed);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(static_cast<int>(transferTimeout.count()));

        QNetworkReply* reply = m_network.get(request);
        connect(reply, &QNetworkReply::finished, this,
                [reply, done = std::move(done)] { finish(reply, done); });
    }

private:
    static void finish(QNetworkReply* reply, const Done& done)
    {
        reply->deleteLater();
        std::optional<QByteArray> body;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status == 200)
            body = reply->readAll();
        done(std::move(body));
    }

    QNetworkAccessManager m_network;
};

} // namespace

extern "C" Q_DECL_EXPORT FeedFetch* quillmote_fetch_create(int version, QObject* parent)
{
    if (version != feedfetch::interfaceVersion || parent == nullptr)
        return nullptr;
    return new NetworkFetch(parent);
}

extern "C" Q_DECL_EXPORT void quillmote_fetch_preload()
{
#if QT_CONFIG(ssl)
    (void)QSslSocket::supportsSsl();
#endif
}
