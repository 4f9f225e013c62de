/*
 * Sends one GET per check through a shared network manager and turns the reply into a decoded
 * record or none. The timeout is read when a request is made, so changing it later leaves running
 * fetches alone. The finished signal leads to a handler that calls the caller's callback on
 * success and failure alike. Destruction cuts that signal before aborting, so no callback runs on
 * a half-destroyed object.
 */
#include "updatechecker.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QThreadPool>

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // No disk cache is set, and none should be: the feed must always be fresh.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateChecker::~UpdateChecker()
{
    // Pending replies are children of the manager; drop their connections first
    // so that aborting them in the manager's destructor reports nothing.
    const QList<QNetworkReply*> replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        reply->disconnect(this);
        reply->abort();
    }
}

void UpdateChecker::prepare()
{
#if QT_CONFIG(ssl)
    QThreadPool::globalInstance()->start([] { (void)QSslSocket::supportsSsl(); });
#endif
}

void UpdateChecker::setTransferTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
}

void UpdateChecker::fetch(const QUrl& feed, Done done)
{
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));

    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, done = std::move(done)] { finish(reply, done); });
}

void UpdateChecker::finish(QNetworkReply* reply, const Done& done)
{
    // Deletion is deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
    std::optional<UpdateInfo> info;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 204, for example, ends without a network error, so the status is tested too. A missing
    // status attribute converts to 0 and counts as failure.
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        const QByteArray body = reply->readAll();
        if (!body.isEmpty())
            info = UpdateInfo::decode(body);
    }
    done(std::move(info));
}
