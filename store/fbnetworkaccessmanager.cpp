#include "fbnetworkaccessmanager.h"

#include "fbsafesvg.h"
#include "fbstore.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// The answer to a request the manager does not let through: it fails at once with
// ContentAccessDenied, having made no connection. Its signals come through the
// event loop, as with any other reply.
class FbDeniedReply : public QNetworkReply
{
public:
    FbDeniedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request)
    {
        setOperation(op);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        const QString message = FbNetworkAccessManager::tr("Access to %1 is not allowed.")
                                        .arg(request.url().toDisplayString());
        setError(QNetworkReply::ContentAccessDenied, message);
        QMetaObject::invokeMethod(
                this,
                [this]() {
                    setFinished(true);
                    emit errorOccurred(QNetworkReply::ContentAccessDenied);
                    emit finished();
                },
                Qt::QueuedConnection);
    }

    void abort() override { close(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// URLs that never leave the machine: the application's resources, inline data and
// pictures of earlier documents, all of which the standard manager answers locally.
bool isLocal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("fb2") || scheme == QLatin1String("qrc")
        || scheme == QLatin1String("data") || scheme == QLatin1String("about"))
        return true;
    return scheme == QLatin1String("file") && url.toLocalFile().startsWith(QLatin1Char(':'));
}

} // namespace

FbNetworkAccessManager::FbNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
    , m_store(new FbStore(this))
{ }

void FbNetworkAccessManager::setStore(const QUrl &base, FbStore *store)
{
    m_path = base.path();
    if (store != m_store)
        delete m_store;
    m_store = store ? store : new FbStore(this);
    m_store->setParent(this);
    if (m_path == m_growingPath)
        serveWaiting(true);
    emit storeChanged();
}

void FbNetworkAccessManager::setDocument(const QByteArray &html)
{
    m_document = html;
}

void FbNetworkAccessManager::beginDocument(const QUrl &base)
{
    dropDocument();
    m_growingPath = base.path();
}

void FbNetworkAccessManager::appendDocument(const QByteArray &piece)
{
    if (m_growingReply)
        m_growingReply->append(piece);
    else if (!m_growingAsked)
        m_growing.append(piece);
}

void FbNetworkAccessManager::endDocument()
{
    m_growingComplete = true;
    if (m_growingReply)
        m_growingReply->complete();
}

void FbNetworkAccessManager::dropDocument()
{
    serveWaiting(false);
    m_growingPath.clear();
    m_growing.clear();
    m_growingComplete = false;
    m_growingAsked = false;
    m_growingReply.clear();
}

void FbNetworkAccessManager::serveWaiting(bool withStore)
{
    const QList<QPointer<FbImageReply>> waiting = m_waiting;
    m_waiting.clear();
    for (const QPointer<FbImageReply> &reply : waiting) {
        if (!reply)
            continue;
        reply->serve(withStore ? pictureData(reply->url()) : QByteArray());
    }
}

QString FbNetworkAccessManager::binaryName(const QUrl &url) const
{
    // A source is "#" and the binary's name as it stands; the engine sends it with
    // spaces and the like percent-encoded, and a name may hold "%" of its own.
    const QString name = url.fragment(QUrl::FullyDecoded);
    if (!m_store->exists(name) && m_store->exists(url.fragment(QUrl::FullyEncoded)))
        return url.fragment(QUrl::FullyEncoded);
    return name;
}

QByteArray FbNetworkAccessManager::pictureData(const QUrl &url) const
{
    // An SVG picture is shown from a copy that names nothing outside the book.
    return FbSafeSvg::forViews(m_store->data(binaryName(url)));
}

QString FbNetworkAccessManager::add(const QString &path, const QByteArray &data)
{
    return m_store->add(path, data);
}

int FbNetworkAccessManager::count() const
{
    return m_store->count();
}

QVariant FbNetworkAccessManager::info(int row, int column) const
{
    if (row < 0 || row >= m_store->count())
        return QVariant();
    FbBinary *binary = m_store->at(row);
    switch (column) {
    case 2:
        // Text that is not base64 gives no bytes to show; the book keeps it as it stood.
        if (binary->isBroken())
            return tr("unreadable (not valid base64)");
        return binary->type();
    case 3:
        return QVariant(binary->size());
    default:
        return binary->name();
    }
}

QNetworkReply *FbNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                     QIODevice *outgoingData)
{
    const QUrl url = request.url();
    if (url.scheme() == QLatin1String("fb2") && !m_growingPath.isEmpty()
        && url.path() == m_growingPath) {
        if (!url.hasFragment() && !m_growingAsked) {
            m_growingAsked = true;
            QByteArray start;
            start.swap(m_growing);
            m_growingReply = new FbDocumentReply(op, request, start, m_growingComplete);
            connect(m_growingReply, &QNetworkReply::downloadProgress, this,
                    &FbNetworkAccessManager::documentProgress);
            return m_growingReply;
        }
        // A picture of the book before its store has come: it waits for the store.
        if (url.hasFragment() && m_path != m_growingPath) {
            auto *reply = new FbImageReply(op, request, QByteArray(), true);
            m_waiting.append(reply);
            return reply;
        }
    }
    if (url.scheme() == QLatin1String("fb2") && url.path() == m_path && !url.hasFragment()
        && !m_document.isNull()) {
        QByteArray document;
        document.swap(m_document);
        auto *reply = new FbDocumentReply(op, request, document);
        connect(reply, &QNetworkReply::downloadProgress, this,
                &FbNetworkAccessManager::documentProgress);
        return reply;
    }
    if (url.scheme() == QLatin1String("fb2") && url.path() == m_path) {
        return new FbImageReply(op, request, pictureData(url));
    }
    if (!m_remoteAllowed && !isLocal(url))
        return new FbDeniedReply(op, request);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

FbImageReply::FbImageReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                           const QByteArray &data, bool waiting)
    : QNetworkReply(nullptr)
    , m_content(data)
    , m_offset(0)
{
    setOperation(op);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (!waiting)
        serve(data);
}

void FbImageReply::serve(const QByteArray &data)
{
    m_content = data;
    m_offset = 0;
    setHeader(QNetworkRequest::ContentLengthHeader, QVariant(int(m_content.size())));
    setAttribute(QNetworkRequest::CacheSaveControlAttribute, QVariant(false));
    QMetaObject::invokeMethod(this, "readyRead", Qt::QueuedConnection);
    QMetaObject::invokeMethod(
            this,
            [this]() {
                setFinished(true);
                emit finished();
            },
            Qt::QueuedConnection);
}

bool FbImageReply::isSequential() const
{
    return true;
}

qint64 FbImageReply::bytesAvailable() const
{
    // The web engine peeks at the first bytes to sniff the picture type; peeked data
    // waits in the device's own buffer and must be counted as well.
    return m_content.size() - m_offset + QNetworkReply::bytesAvailable();
}

void FbImageReply::abort()
{
    close();
}

qint64 FbImageReply::readData(char *data, qint64 maxlen)
{
    if (m_offset >= m_content.size())
        return -1;
    QMetaObject::invokeMethod(this, "readyRead", Qt::QueuedConnection);
    const qint64 count = qMin(maxlen, m_content.size() - m_offset);
    // A reader may ask with no room (a null buffer and no length): nothing is copied.
    if (count <= 0)
        return 0;
    memcpy(data, m_content.constData() + m_offset, size_t(count));
    m_offset += count;
    return count;
}

namespace {

// The first piece holds the first screen of any book; the later ones are as large as
// the engine parses in a few tens of milliseconds.
const qint64 firstPiece = 32 * 1024;
const qint64 laterPiece = 128 * 1024;

} // namespace

FbDocumentReply::FbDocumentReply(QNetworkAccessManager::Operation op,
                                 const QNetworkRequest &request, const QByteArray &data,
                                 bool complete)
    : QNetworkReply(nullptr)
    , m_content(data)
    , m_complete(complete)
{
    setOperation(op);
    setRequest(request);
    setUrl(request.url());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/html; charset=utf-8"));
    if (complete)
        setHeader(QNetworkRequest::ContentLengthHeader, QVariant(qlonglong(m_content.size())));
    setAttribute(QNetworkRequest::CacheSaveControlAttribute, QVariant(false));
    QMetaObject::invokeMethod(
            this,
            [this]() {
                emit metaDataChanged();
                deliver();
            },
            Qt::QueuedConnection);
}

bool FbDocumentReply::isSequential() const
{
    return true;
}

qint64 FbDocumentReply::bytesAvailable() const
{
    return m_available - m_offset + QNetworkReply::bytesAvailable();
}

void FbDocumentReply::abort()
{
    m_content.clear();
    m_available = m_offset = 0;
    m_complete = true;
    close();
}

void FbDocumentReply::append(const QByteArray &data)
{
    if (!isOpen() || isFinished() || m_complete)
        return;
    // What the engine has read goes once it is the larger part, so that the document is
    // not held twice and the copying stays linear.
    if (m_offset > 1024 * 1024 && m_offset * 2 > m_content.size()) {
        m_content.remove(0, int(m_offset));
        m_available -= m_offset;
        m_offset = 0;
    }
    m_content.append(data);
    // The engine has read all it was given and waits for more.
    if (m_started && m_offset >= m_available)
        schedule();
}

void FbDocumentReply::complete()
{
    if (m_complete)
        return;
    m_complete = true;
    if (m_started && m_offset >= m_available)
        schedule();
}

void FbDocumentReply::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &FbDocumentReply::deliver);
}

void FbDocumentReply::deliver()
{
    m_scheduled = false;
    if (!isOpen() || isFinished())
        return;
    const qint64 size = m_content.size();
    if (m_offset >= m_available) {
        m_available = qMin(size, m_available + (m_started ? laterPiece : firstPiece));
        m_started = true;
    }
    if (m_available > m_offset)
        emit readyRead();
    // With the last piece handed over the reply is complete; the engine reads what is
    // left when it hears so (it may wait for that before it looks at a short document).
    if (m_complete && m_available >= m_content.size()) {
        setFinished(true);
        emit finished();
    }
}

qint64 FbDocumentReply::readData(char *data, qint64 maxlen)
{
    if (m_complete && m_offset >= m_content.size())
        return -1;
    const qint64 count = qMin(maxlen, m_available - m_offset);
    if (count > 0) {
        memcpy(data, m_content.constData() + m_offset, size_t(count));
        m_offset += count;
        m_read += count;
        emit downloadProgress(m_read, m_complete ? m_read + m_content.size() - m_offset : -1);
    }
    // All that was handed over has been read: the next piece (or the end) comes after
    // the event loop has run, so the engine can lay out and paint in between. A growing
    // document with nothing more yet waits for append().
    if (m_offset >= m_available && (m_available < m_content.size() || m_complete))
        schedule();
    return count;
}
