/*
 * Runs one picture fetch as a chain of callbacks: the URL is checked, its host resolved, the
 * picture requested from the checked address and the answer collected; a redirect goes round again
 * from the URL check. m_busy, m_lookup and m_reply tell what is under way, so a late callback can
 * see that the fetch has ended. Success, failure, timeout and cancelling all end in done(), which
 * resets this state and emits finished(). m_url stays the URL asked for, while m_current follows
 * the redirects.
 */
#include "fbpicturedownload.h"

#include "fbstore.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

FbPictureDownload::FbPictureDownload(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // Set explicitly, since a manager without a proxy of its own uses the one set for the
    // application.
    m_network->setProxy(QNetworkProxy::NoProxy);
    m_network->setCookieJar(nullptr);
    m_timer.setSingleShot(true);
    m_timer.setInterval(20000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Dividing by 1000.0 keeps fractions: a timeout of 1500 ms reads as 1.5 s.
        done(QByteArray(), tr("no answer within %1 s").arg(m_timer.interval() / 1000.0));
    });
}

FbPictureDownload::~FbPictureDownload()
{
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    dropReply();
}

bool FbPictureDownload::isPublic(const QHostAddress &address)
{
    QHostAddress a = address;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped && a.protocol() == QAbstractSocket::IPv6Protocol)
        a = QHostAddress(v4);
    if (a.isNull() || a.isLoopback() || a.isLinkLocal() || a.isSiteLocal()
        || a.isUniqueLocalUnicast() || a.isMulticast() || a.isBroadcast()
        || a == QHostAddress(QHostAddress::AnyIPv4) || a == QHostAddress(QHostAddress::AnyIPv6))
        return false;
    static const char *const closed[]
            = {"0.0.0.0/8",     "10.0.0.0/8",   "100.64.0.0/10",  "127.0.0.0/8",   "169.254.0.0/16",
               "172.16.0.0/12", "192.0.0.0/24", "192.168.0.0/16", "198.18.0.0/15", "240.0.0.0/4",
               "64:ff9b::/96",  "2002::/16",    "100::/64",       "fec0::/10"};
    for (const char *subnet : closed) {
        if (a.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet))))
            return false;
    }
    return true;
}

bool FbPictureDownload::allowed(const QHostAddress &address) const
{
    return isPublic(address);
}

void FbPictureDownload::start(const QUrl &url)
{
    if (m_busy)
        return;
    m_busy = true;
    m_url = url;
    m_redirects = 0;
    // Started once per picture, not per hop, so redirects share the one interval.
    m_timer.start();
    fetch(url);
}

void FbPictureDownload::cancel()
{
    if (m_busy)
        done(QByteArray(), tr("cancelled"));
}

void FbPictureDownload::fetch(const QUrl &url)
{
    m_current = url;
    m_data.clear();
    if (!url.isValid() || !isWebScheme(url.scheme().toLower()) || url.host().isEmpty()) {
        // Reached straight from start() for a refused first URL, so finished() is then emitted
        // before start() returns.
        done(QByteArray(), tr("only http and https addresses are fetched"));
        return;
    }
    m_lookup = QHostInfo::lookupHost(url.host(), this, &FbPictureDownload::resolved);
}

void FbPictureDownload::resolved(const QHostInfo &info)
{
    // The lookup is over, so done() and the destructor must not abort it.
    m_lookup = -1;
    if (!m_busy)
        return;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        done(QByteArray(), info.errorString());
        return;
    }
    // Every address the name has must be public: the connection goes to the first.
    for (const QHostAddress &address : info.addresses()) {
        if (!allowed(address)) {
            done(QByteArray(),
                 tr("%1 is an address of this computer or of a private network; "
                    "it is not contacted")
                         .arg(address.toString()));
            return;
        }
    }
    const QHostAddress address = info.addresses().constFirst();
    // Only the host is replaced by the address; scheme, port, path and query stay. The real name
    // therefore has to be supplied separately, in the Host header for the server and as the peer
    // name for the certificate check.
    QUrl pinned = m_current;
    pinned.setHost(address.toString());
    QNetworkRequest request(pinned);
    QByteArray host = QUrl::toAce(m_current.host());
    // port() is -1 when the URL names none, and the header then carries the bare host.
    if (m_current.port() >= 0)
        host += ':' + QByteArray::number(m_current.port());
    request.setRawHeader("Host", host);
    request.setPeerVerifyName(m_current.host());
    // Redirects must come back to replyFinished(), because only fetch() and resolved() check the
    // next host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &FbPictureDownload::received);
    connect(m_reply, &QNetworkReply::finished, this, &FbPictureDownload::replyFinished);
}

void FbPictureDownload::received()
{
    if (!m_reply)
        return;
    // A missing length header reads as 0, so the bytes that really arrive are counted too. Exactly
    // maxSize bytes pass, one more ends the fetch.
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (declared > maxSize || m_data.size() + m_reply->bytesAvailable() > maxSize) {
        done(QByteArray(), tr("the answer is larger than %1 MB").arg(maxSize / (1024 * 1024)));
        return;
    }
    m_data += m_reply->readAll();
}

void FbPictureDownload::replyFinished()
{
    if (!m_reply || !m_busy)
        return;
    // Collects what is still unread; this may exceed the limit and end the fetch, which clears
    // m_reply.
    received();
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = QUrl::fromEncoded(m_reply->rawHeader("Location").trimmed());
    if (status >= 300 && status < 400 && location.isValid()) {
        // Location may be relative, so it is resolved against the current hop, not against m_url.
        const QUrl target = m_current.resolved(location);
        dropReply();
        // A change from http to https is refused as well as the reverse.
        if (target.scheme().toLower() != m_url.scheme().toLower()) {
            done(QByteArray(),
                 tr("it leads on to %1, another kind of address").arg(target.toDisplayString()));
            return;
        }
        // With maxRedirects at 5, the fifth redirect is followed and the sixth ends the fetch.
        if (++m_redirects > maxRedirects) {
            done(QByteArray(), tr("it leads on more than %1 times").arg(maxRedirects));
            return;
        }
        fetch(target);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        done(QByteArray(), m_reply->errorString());
        return;
    }
    if (status != 200) {
        done(QByteArray(), tr("the server answered %1").arg(status));
        return;
    }
    // Raster pictures only, which decode without reaching anything else.
    static const QByteArrayList raster = {"png", "jpeg", "gif", "webp", "bmp"};
    // The format comes from the bytes, whatever type the server declares; decoding then proves
    // that they are a whole picture of it.
    const QByteArray format = FbBinary::imageFormat(m_data);
    if (!raster.contains(format) || QImage::fromData(m_data, format.constData()).isNull()) {
        done(QByteArray(), tr("the answer is no PNG, JPEG, GIF, WebP or BMP picture"));
        return;
    }
    done(m_data, QString());
}

void FbPictureDownload::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // abort() can emit finished() at once, so the member is cleared and the signals are cut first.
    // Deletion is deferred because this may run inside a signal of the same reply.
    m_reply.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void FbPictureDownload::done(const QByteArray &bytes, const QString &error)
{
    if (!m_busy)
        return;
    // `bytes` may be m_data itself, which is let go here.
    const QByteArray data = bytes;
    m_busy = false;
    m_timer.stop();
    if (m_lookup >= 0) {
        QHostInfo::abortHostLookup(m_lookup);
        m_lookup = -1;
    }
    dropReply();
    m_data.clear();
    // m_busy is already false here, so a start() called from a connected slot is accepted.
    emit finished(m_url, data, error);
}
