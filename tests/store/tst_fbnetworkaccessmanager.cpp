/*
 * Drives the manager as a web engine would: a test gives it a store or a document under a base
 * URL, calls get(), and checks the reply's bytes, error, headers and signals. Pictures are asked
 * for by the fragment of the base URL; the document itself is fed through beginDocument(),
 * appendDocument() and endDocument() and read at the base URL. Replies announce themselves from
 * the event loop, so the tests turn it or wait on a signal spy before judging the outcome. Each
 * reply is held in a scoped pointer declared after the manager and is therefore destroyed first.
 * The tests of remote access watch a local TCP server to see whether a connection is made.
 */
#include "fbnetworkaccessmanager.h"
#include "fbstore.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopedPointer>
#include <QTcpServer>
#include <QtTest>

// Qt Test runs the private slots in order, and a slot ending in _data() fills the table for its
// namesake, which then runs once per row. Every test builds its own manager, so no store or
// document passes from one to the next.
class TestFbNetworkAccessManager : public QObject
{
    Q_OBJECT

private slots:
    void routing_data();
    void routing();
    void replyIsQueuedAndComplete();
    void emptyReply_data();
    void emptyReply();
    void partialReads();
    void growingDocument_data();
    void growingDocument();
    void picturesWaitForTheStore_data();
    void picturesWaitForTheStore();
    void info_data();
    void info();
    void setStoreReplacesTheStore();
    void remoteIsBlocked_data();
    void remoteIsBlocked();
    void remoteAllowedConnects();
};

namespace {

// The store has no parent yet, so the caller must hand it on; the tests pass it to setStore(),
// which makes the manager its parent. A name given twice would end up as one entry with the later
// content, because binary() replaces.
FbStore *storeWith(std::initializer_list<std::pair<const char *, QByteArray>> items)
{
    auto store = new FbStore;
    for (const auto &item : items)
        store->binary(QString::fromLatin1(item.first), item.second);
    return store;
}

// Waits for the reply to finish and returns everything it delivered.
QByteArray readAllOf(QNetworkReply *reply)
{
    QByteArray bytes;
    // The reply may announce its data in several pieces, so each one is collected as it comes. The
    // lambda refers to the local buffer, which is why the connection is cut before the function
    // returns.
    const auto connection = QObject::connect(reply, &QIODevice::readyRead, reply,
                                             [&]() { bytes += reply->readAll(); });
    // A reply that is already over would not emit finished() again, and the wait would use up its
    // five seconds. Running into the timeout is not reported, so a caller that cares checks
    // isFinished() itself.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(5000);
    }
    QObject::disconnect(connection);
    // Picks up what was buffered before the connection was made or came without a further signal.
    bytes += reply->readAll();
    return bytes;
}

} // namespace

// The column fromStore tells whether the reply must be an FbImageReply; the error is carried as an
// int to match the cast in routing().
void TestFbNetworkAccessManager::routing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fromStore");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");

    QTest::newRow("picture of the current document")
            << "fb2:/3/#cover.jpg" << true << QByteArray("JPEG bytes")
            << int(QNetworkReply::NoError);
    // The store holds the name with a real space, "my pic", so the row passes only if the fragment
    // is decoded before the lookup.
    QTest::newRow("percent-encoded name is decoded")
            << "fb2:/3/#my%20pic" << true << QByteArray("spaced") << int(QNetworkReply::NoError);
    // An unknown name under the current base still belongs to the store: it ends without an error
    // and without bytes.
    QTest::newRow("missing name gives an empty reply")
            << "fb2:/3/#nothing" << true << QByteArray() << int(QNetworkReply::NoError);
    // The store is set for /3/, so /2/ falls through to Qt's own handling, which has no fb2 scheme
    // and answers with ProtocolUnknownError.
    QTest::newRow("picture of an earlier document goes to the standard manager")
            << "fb2:/2/#cover.jpg" << false << QByteArray()
            << int(QNetworkReply::ProtocolUnknownError);
    // The content column is not compared for this row; routing() looks for a tag inside the
    // resource instead.
    QTest::newRow("application resource")
            << "qrc:/blank.fb2" << false << QByteArray() << int(QNetworkReply::NoError);
    QTest::newRow("inline data") << "data:text/plain,hello" << false << QByteArray("hello")
                                 << int(QNetworkReply::NoError);
}

void TestFbNetworkAccessManager::routing()
{
    QFETCH(QString, url);
    QFETCH(bool, fromStore);
    QFETCH(QByteArray, content);
    QFETCH(int, error);

    FbNetworkAccessManager manager;
    manager.setStore(QUrl(QStringLiteral("fb2:/3/")),
                     storeWith({{"cover.jpg", "JPEG bytes"}, {"my pic", "spaced"}}));
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(url))));
    // The cast gives null for any other class of reply, so the type alone shows which way the
    // request went.
    QCOMPARE(qobject_cast<FbImageReply *>(reply.data()) != nullptr, fromStore);
    const QByteArray bytes = readAllOf(reply.data());
    QVERIFY(reply->isFinished());
    QCOMPARE(int(reply->error()), error);
    if (url.startsWith(QLatin1String("qrc:")))
        QVERIFY(bytes.contains("<fictionbook>"));
    else
        QCOMPARE(bytes, content);
}

// The content is known when get() returns, so the length is available at once, while the signals
// wait for the event loop.
void TestFbNetworkAccessManager::replyIsQueuedAndComplete()
{
    FbNetworkAccessManager manager;
    manager.setStore(QUrl(QStringLiteral("fb2:/0/")), storeWith({{"a", "abc"}}));
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl("fb2:/0/#a"))));
    // Attaching the spies after get() loses nothing only because the reply queues its signals; one
    // emitted inside get() would be missed.
    QSignalSpy readyRead(reply.data(), &QIODevice::readyRead);
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    // Nothing is announced before the caller is back in the event loop.
    QCOMPARE(readyRead.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 3);
    QCOMPARE(reply->attribute(QNetworkRequest::CacheSaveControlAttribute).toBool(), false);
    QCOMPARE(reply->url(), QUrl("fb2:/0/#a"));
    QVERIFY(reply->isSequential());
    QVERIFY(finished.wait(5000));
    // Checked right after finished() arrived, so the data must have been announced by then.
    QVERIFY(readyRead.count() >= 1);
    QCOMPARE(reply->readAll(), QByteArray("abc"));
}

void TestFbNetworkAccessManager::emptyReply_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("zero-byte binary") << "empty";
    QTest::newRow("missing binary") << "absent";
}

// A stored binary of zero bytes and a name the store lacks must look the same to the reader:
// length 0, end of data at once, and a normal finish.
void TestFbNetworkAccessManager::emptyReply()
{
    QFETCH(QString, name);

    FbNetworkAccessManager manager;
    manager.setStore(QUrl(QStringLiteral("fb2:/5/")), storeWith({{"empty", QByteArray()}}));
    QScopedPointer<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(QStringLiteral("fb2:/5/#") + name))));
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toInt(), 0);
    QCOMPARE(reply->bytesAvailable(), qint64(0));
    char c;
    // On a sequential device 0 would mean that nothing is there yet, while -1 says that nothing
    // more will come, so a reader does not keep waiting.
    QCOMPARE(reply->read(&c, 1), qint64(-1));
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
}

// Ten bytes are read as 4, 4 and 2, and bytesAvailable() has to follow: 10, then 6, and 0 at the
// end.
void TestFbNetworkAccessManager::partialReads()
{
    FbNetworkAccessManager manager;
    manager.setStore(QUrl(QStringLiteral("fb2:/1/")), storeWith({{"a", "0123456789"}}));
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl("fb2:/1/#a"))));
    QCOMPARE(reply->bytesAvailable(), qint64(10));
    QCOMPARE(reply->read(4), QByteArray("0123"));
    QCOMPARE(reply->bytesAvailable(), qint64(6));
    QSignalSpy readyRead(reply.data(), &QIODevice::readyRead);
    QCOMPARE(reply->read(4), QByteArray("4567"));
    // Every successful read announces more data.
    QVERIFY(readyRead.wait(5000));
    // Asking for 100 bytes yields just the two that are left, 10 - 4 - 4, and is no error.
    QCOMPARE(reply->read(100), QByteArray("89"));
    QCOMPARE(reply->bytesAvailable(), qint64(0));
    char c;
    QCOMPARE(reply->read(&c, 1), qint64(-1));
}

// The lists hold the pieces appended before and after the request; endedBefore tells whether
// endDocument() also comes before it.
void TestFbNetworkAccessManager::growingDocument_data()
{
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<bool>("endedBefore");
    // This makes 3145745 bytes, an odd number, so no even piece size divides it and a short
    // remainder is left over.
    const QByteArray big(3 * 1024 * 1024 + 17, 'b');
    QTest::newRow("all of it before the request, ended")
            << QByteArrayList{"<html>", "<body>one</body></html>"} << QByteArrayList() << true;
    QTest::newRow("a start before the request, the rest after")
            << QByteArrayList{"<html><body>"} << QByteArrayList{"one", "two", "</body></html>"}
            << false;
    QTest::newRow("nothing before the request")
            << QByteArrayList() << QByteArrayList{"<html>", "</html>"} << false;
    // An empty document still has to finish once it is ended, although no piece ever wakes the
    // reply.
    QTest::newRow("nothing at all") << QByteArrayList() << QByteArrayList() << false;
    // Larger than the pieces the engine gets per turn, and than what is kept once read.
    QTest::newRow("big pieces on both sides")
            << QByteArrayList{big, "x"} << QByteArrayList{big, "y", big} << false;
}

// The reply has to deliver the pieces joined in order, wherever the request falls among them, and
// finish only after endDocument().
void TestFbNetworkAccessManager::growingDocument()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    QFETCH(bool, endedBefore);
    FbNetworkAccessManager manager;
    const QUrl base(QStringLiteral("fb2:/7/"));
    // Opens the base URL for feeding, so the later get() on that URL is answered with the appended
    // pieces.
    manager.beginDocument(base);
    for (const QByteArray &piece : before)
        manager.appendDocument(piece);
    if (endedBefore)
        manager.endDocument();
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(base)));
    QByteArray bytes;
    connect(reply.data(), &QIODevice::readyRead, this, [&]() { bytes += reply->readAll(); });
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    for (const QByteArray &piece : after) {
        // Turning the event loop between pieces lets the reply deliver while the document still
        // grows; otherwise the pieces would simply pile up.
        QCoreApplication::processEvents();
        manager.appendDocument(piece);
    }
    if (!endedBefore) {
        // Whatever has been read, the document is not over until it is ended.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        manager.endDocument();
    }
    // wait() succeeds only for a signal that arrives during the call, so the count is looked at
    // first in case finished() has already come.
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    bytes += reply->readAll();
    // A lost or repeated piece shows up here as two plain numbers before the contents are
    // compared. In the row of big pieces the total is 3 * 3145745 + 2 = 9437237.
    QCOMPARE(bytes.size(), (before + after).join().size());
    QCOMPARE(bytes, (before + after).join());
    // Reading the rest after the end must not make the reply finish a second time.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
             QStringLiteral("text/html; charset=utf-8"));
}

void TestFbNetworkAccessManager::picturesWaitForTheStore_data()
{
    QTest::addColumn<bool>("storeComes");
    QTest::addColumn<QString>("name");
    QTest::newRow("the store comes") << true << "cover.jpg";
    QTest::newRow("the store comes, a name with a space") << true << "a b.png";
    QTest::newRow("the document is dropped") << false << "cover.jpg";
}

// A picture asked for while its document is still being fed has no store to come from yet. It
// stays open until setStore() arrives for the same base or the document is dropped.
void TestFbNetworkAccessManager::picturesWaitForTheStore()
{
    QFETCH(bool, storeComes);
    QFETCH(QString, name);
    FbNetworkAccessManager manager;
    // A store for another base is in place first, so the test can see that beginDocument() leaves
    // it in service.
    manager.setStore(QUrl(QStringLiteral("fb2:/8/")), storeWith({{"old", "old bytes"}}));
    const QUrl base(QStringLiteral("fb2:/9/"));
    manager.beginDocument(base);
    QUrl url = base;
    // QUrl encodes the space of "a b.png" where needed, while the store is keyed by the plain
    // name.
    url.setFragment(name);
    QScopedPointer<QNetworkReply> picture(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(picture.data(), &QNetworkReply::finished);
    QSignalSpy readyRead(picture.data(), &QIODevice::readyRead);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // The picture waits: its binary is at the end of the book.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(readyRead.count(), 0);
    // The previous document's pictures are still served meanwhile.
    QScopedPointer<QNetworkReply> old(manager.get(QNetworkRequest(QUrl("fb2:/8/#old"))));
    QCOMPARE(readAllOf(old.data()), QByteArray("old bytes"));
    if (storeComes) {
        auto *store = new FbStore;
        store->binary(name, "picture bytes");
        // The base equals the one given to beginDocument(), which is what ties this store to the
        // waiting picture. The manager takes over the store.
        manager.setStore(base, store);
    } else {
        // Without a store the wait must still end: the picture finishes with no bytes instead of
        // hanging.
        manager.dropDocument();
    }
    QCOMPARE(readAllOf(picture.data()), storeComes ? QByteArray("picture bytes") : QByteArray());
    QCOMPARE(finished.count(), 1);
}

void TestFbNetworkAccessManager::info_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("name of the first") << 0 << 0 << QVariant(QStringLiteral("a"));
    QTest::newRow("name in column 1") << 1 << 1 << QVariant(QStringLiteral("b"));
    // The content of "b" is no picture, so its type is an empty string, which is still a valid
    // QVariant, unlike the answer for a row out of range.
    QTest::newRow("type") << 1 << 2 << QVariant(QString());
    QTest::newRow("size as 64-bit") << 0 << 3 << QVariant(qint64(5));
    QTest::newRow("negative row") << -1 << 0 << QVariant();
    // Two binaries fill rows 0 and 1, so 2 is the first row past the end.
    QTest::newRow("row equal to count") << 2 << 0 << QVariant();
}

void TestFbNetworkAccessManager::info()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);

    FbNetworkAccessManager manager;
    manager.setStore(QUrl(QStringLiteral("fb2:/0/")),
                     storeWith({{"a", "12345"}, {"b", "not a picture"}}));
    QCOMPARE(manager.count(), 2);
    const QVariant value = manager.info(row, column);
    QCOMPARE(value.isValid(), expected.isValid());
    // QVariant compares numbers across types, so an int 5 would equal a 64-bit 5; the type is
    // therefore checked on its own.
    QCOMPARE(value.userType(), expected.userType());
    QCOMPARE(value, expected);
}

void TestFbNetworkAccessManager::setStoreReplacesTheStore()
{
    FbNetworkAccessManager manager;
    // A new manager already has a store. The guarded pointer turns null when that object is
    // deleted, which shows that setStore() deletes it before returning.
    QPointer<FbStore> initial = manager.store();
    QVERIFY(initial);
    QCOMPARE(initial->parent(), &manager);

    FbStore *first = storeWith({{"a", "first"}});
    manager.setStore(QUrl(QStringLiteral("fb2:/1/")), first);
    QVERIFY(initial.isNull());
    QCOMPARE(manager.store(), first);
    QCOMPARE(first->parent(), &manager);

    QPointer<FbStore> guard = first;
    // A null store stands for an empty one: the old store is deleted, store() still returns an
    // object, and add() works on it under the new base.
    manager.setStore(QUrl(QStringLiteral("fb2:/2/")), nullptr);
    QVERIFY(guard.isNull());
    QVERIFY(manager.store());
    QCOMPARE(manager.count(), 0);
    // add() returns the name it chose, here the file name of the path, and that name is what the
    // fragment below must use.
    QCOMPARE(manager.add(QStringLiteral("/x/pic.png"), "bytes"), QStringLiteral("pic.png"));
    QCOMPARE(manager.count(), 1);

    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl("fb2:/2/#pic.png"))));
    QCOMPARE(readAllOf(reply.data()), QByteArray("bytes"));
    // The first document's path is not served any more.
    QScopedPointer<QNetworkReply> old(manager.get(QNetworkRequest(QUrl("fb2:/1/#pic.png"))));
    QVERIFY(!qobject_cast<FbImageReply *>(old.data()));
}

void TestFbNetworkAccessManager::remoteIsBlocked_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << "http";
    QTest::newRow("https") << "https";
    QTest::newRow("ftp") << "ftp";
    QTest::newRow("upper-case scheme") << "HTTP";
}

void TestFbNetworkAccessManager::remoteIsBlocked()
{
    QFETCH(QString, scheme);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    FbNetworkAccessManager manager;
    // Without this a proxy set up on the machine could take the request, and an untouched server
    // would prove nothing.
    manager.setProxy(QNetworkProxy::NoProxy);
    QVERIFY(!manager.remoteAllowed());
    const QUrl url(
            QStringLiteral("%1://127.0.0.1:%2/picture.png").arg(scheme).arg(server.serverPort()));
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.data(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
    QVERIFY(reply->readAll().isEmpty());
    QVERIFY(!server.hasPendingConnections());
    // The error alone does not show that nothing was sent, so the server is watched for another
    // 200 ms.
    QVERIFY(!server.waitForNewConnection(200));
}

// The same file URL is refused first and served after setRemoteAllowed(true), so the switch takes
// effect on a manager already in use.
void TestFbNetworkAccessManager::remoteAllowedConnects()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    FbNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);

    // A plain file is outside the application as much as a web address is.
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("local");
    // Closing flushes the text to disk; the file itself stays until the QTemporaryFile object is
    // destroyed.
    file.close();
    QScopedPointer<QNetworkReply> denied(
            manager.get(QNetworkRequest(QUrl::fromLocalFile(file.fileName()))));
    QSignalSpy deniedFinished(denied.data(), &QNetworkReply::finished);
    QVERIFY(deniedFinished.wait(5000));
    QCOMPARE(denied->error(), QNetworkReply::ContentAccessDenied);

    manager.setRemoteAllowed(true);
    QScopedPointer<QNetworkReply> local(
            manager.get(QNetworkRequest(QUrl::fromLocalFile(file.fileName()))));
    QCOMPARE(readAllOf(local.data()), QByteArray("local"));

    const QUrl url(QStringLiteral("http://127.0.0.1:%1/picture.png").arg(server.serverPort()));
    QScopedPointer<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    // The server reports a connection only from the event loop, so a spy attached after get() is
    // still in time.
    QSignalSpy connected(&server, &QTcpServer::newConnection);
    QVERIFY(connected.wait(5000));
    // The server accepts but never answers, so the request would otherwise stay open.
    reply->abort();
}

QTEST_MAIN(TestFbNetworkAccessManager)
#include "tst_fbnetworkaccessmanager.moc"
