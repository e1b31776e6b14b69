#ifndef FBNETWORKACCESSMANAGER_H
#define FBNETWORKACCESSMANAGER_H

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class FbDocumentReply;
class FbImageReply;
class FbStore;

// The network access manager of an editing page. It owns the document's store and
// answers "fb2:" requests of the current document (path equal to the path of the
// base URL given to setStore, the binary's name as fragment) from it.
//
// Opening a book must not reach the network: qrc:, data:, about: and file: URLs
// that name an application resource go to the standard manager, as do fb2: URLs of
// other documents; every other URL (http, https, ftp, plain file:, ...) gets a reply
// that fails at once with ContentAccessDenied, without any connection attempt,
// unless remote fetching has been allowed with setRemoteAllowed(true). Neither the
// page nor a save does so: a remote picture is shown as missing and saved as a link.
class FbNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit FbNetworkAccessManager(QObject *parent = nullptr);

    // Takes `store` (a new empty one when null) as the document's store, deleting
    // the one held so far, and serves it under the path of `base`.
    void setStore(const QUrl &base, FbStore *store);
    FbStore *store() const { return m_store; }

    // The markup of the current document, answered (once) for the base URL itself.
    // The reply hands it to the engine piece by piece through the event loop, so the
    // engine lays out and paints the start of a big book while it parses the rest.
    void setDocument(const QByteArray &html);
    // A document that is still being written: the request for `base` is answered with
    // what appendDocument() has brought so far and then with the rest as it comes,
    // until endDocument(). Its pictures wait until setStore() gives the store for
    // `base` (the store fills at the end of a book). dropDocument() gives up the
    // document: no more of it comes, and its pictures get no data.
    void beginDocument(const QUrl &base);
    void appendDocument(const QByteArray &piece);
    void endDocument();
    void dropDocument();

    QString add(const QString &path, const QByteArray &data);
    int count() const;

    // Values for the pictures list: column 2 the type, column 3 the size (qint64),
    // any other column the name; invalid for a row outside the store.
    QVariant info(int row, int column) const;

    bool remoteAllowed() const { return m_remoteAllowed; }
    void setRemoteAllowed(bool allowed) { m_remoteAllowed = allowed; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

signals:
    // setStore gave the manager another store (a document was loaded).
    void storeChanged();
    // How much of the document the engine has read, of `total` bytes (-1 while a
    // document that comes in pieces is still being written).
    void documentProgress(qint64 read, qint64 total);

private:
    void serveWaiting(bool withStore);
    // The name in the store of the binary a picture URL asks for.
    QString binaryName(const QUrl &url) const;
    // The bytes the views get for a picture URL: an SVG picture made safe to show.
    QByteArray pictureData(const QUrl &url) const;

    FbStore *m_store;
    QString m_path;
    QByteArray m_document;
    bool m_remoteAllowed = false;
    // The document coming in pieces: its path, what came before the engine asked for
    // it, its reply once asked, and the pictures waiting for its store.
    QString m_growingPath;
    QByteArray m_growing;
    bool m_growingComplete = false;
    bool m_growingAsked = false;
    QPointer<FbDocumentReply> m_growingReply;
    QList<QPointer<FbImageReply>> m_waiting;
};

// A reply holding a copy of one binary's bytes. It is complete at construction (or,
// made `waiting`, once serve() has given it the bytes): readyRead and then finished
// arrive through the event loop, and every successful read announces more data, until
// a read returns -1.
class FbImageReply : public QNetworkReply
{
    Q_OBJECT

public:
    FbImageReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                 const QByteArray &data, bool waiting = false);

    void serve(const QByteArray &data);

    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    void abort() override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;

private:
    QByteArray m_content;
    qint64 m_offset;
};

// A reply that hands an HTML document over in pieces: the first piece small, so that
// the engine has the first screen quickly, then larger ones, each after the event loop
// has run, until everything has been read. A document not `complete` at construction
// grows through append() until complete() says it is whole; meanwhile the engine takes
// what has come and waits for more. What the engine has read is let go.
class FbDocumentReply : public QNetworkReply
{
    Q_OBJECT

public:
    FbDocumentReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                    const QByteArray &data, bool complete = true);

    void append(const QByteArray &data);
    void complete();

    bool isSequential() const override;
    qint64 bytesAvailable() const override;
    void abort() override;

protected:
    qint64 readData(char *data, qint64 maxlen) override;

private:
    void deliver();
    void schedule();

    // Bytes not yet read start at m_offset; the engine may read up to m_available.
    QByteArray m_content;
    qint64 m_offset = 0;
    qint64 m_available = 0;
    // Bytes read in all.
    qint64 m_read = 0;
    bool m_complete;
    bool m_started = false;
    bool m_scheduled = false;
};

#endif // FBNETWORKACCESSMANAGER_H
