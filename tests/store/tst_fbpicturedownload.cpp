/*
 * Checks a picture download against a small HTTP server running inside the test process. A table
 * of paths drives the main test: the server picks a canned answer by path, and the download
 * reports the URL, the data and an error text through one finished signal that a spy records. A
 * subclass lets loopback through so that this server can be reached at all, while another test
 * uses the plain class to show that loopback is refused. The address rule is also tested on its
 * own, without any network.
 */
#include "fbpicturedownload.h"

#include "fbtestsupport.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The download with the loopback address let through, so that the test's own server
// can answer; every other rule is the program's.
class LoopbackDownload : public FbPictureDownload
{
protected:
    bool allowed(const QHostAddress &address) const override
    {
        return address.isLoopback() || FbPictureDownload::isPublic(address);
    }
};

// Answers by the request's path; counts the requests and keeps the Host headers.
class PathServer : public QTcpServer
{
public:
    PathServer()
    {
        // No port is given, so the system picks a free one and url() reads it back through
        // serverPort(). LocalHost is the IPv4 loopback address, the one url() writes out.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces. They are gathered per socket, and nothing is
                    // answered until the blank line that ends the headers has come.
                    m_pending[socket] += socket->readAll();
                    const QByteArray request = m_pending.value(socket);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    ++requests;
                    // The request line "GET /picture.png HTTP/1.1" split at spaces has the path as
                    // its second part. value() gives an empty path instead of failing when there
                    // is no such part.
                    const QByteArray path = request.split(' ').value(1);
                    for (const QByteArray &line : request.split('\n')) {
                        if (line.toLower().startsWith("host:"))
                            hosts << line.mid(5).trimmed();
                    }
                    answer(socket, path);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

    int requests = 0;
    QList<QByteArray> hosts;

private:
    void answer(QTcpSocket *socket, const QByteArray &path)
    {
        const QByteArray png = FbTest::pngImage(3, 3);
        auto send = [socket](const QByteArray &head, const QByteArray &body) {
            socket->write(head + "\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n\r\n" + body);
            // Closing waits until the queued bytes are written, so the body is not cut off.
            socket->disconnectFromHost();
        };
        if (path == "/picture.png")
            send("HTTP/1.1 200 OK\r\nContent-Type: image/png", png);
        else if (path == "/page.html")
            send("HTTP/1.1 200 OK\r\nContent-Type: image/png", "<html>Not found</html>");
        else if (path == "/picture.svg")
            send("HTTP/1.1 200 OK\r\nContent-Type: image/svg+xml",
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>");
        else if (path == "/missing.png")
            send("HTTP/1.1 404 Not Found", "<html>gone</html>");
        else if (path == "/moved.png")
            send("HTTP/1.1 302 Found\r\nLocation: /picture.png", QByteArray());
        else if (path == "/to-ftp.png")
            send("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/picture.png", QByteArray());
        else if (path == "/to-https.png")
            send("HTTP/1.1 301 Moved\r\nLocation: https://127.0.0.1/picture.png", QByteArray());
        else if (path == "/loop.png")
            send("HTTP/1.1 302 Found\r\nLocation: /loop.png", QByteArray());
        else if (path == "/huge.png")
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(FbPictureDownload::maxSize + 1) + "\r\n\r\n" + png);
        else if (path == "/endless.png")
            streamEndless(socket);
        // "/silent.png": no answer at all.
    }
    // Sends a body with no declared length, so the size limit can only be noticed by counting what
    // arrives. A new block of 256 KB is queued when less than 1 MB is waiting, which keeps the
    // memory used here below 1.25 MB however slowly the other side reads. The socket is the
    // context of the connection, so the refilling ends with it.
    void streamEndless(QTcpSocket *socket)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n");
        auto more = [socket] {
            if (socket->bytesToWrite() < 1024 * 1024)
                socket->write(QByteArray(256 * 1024, 'x'));
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        // The first block has to be queued by hand; later ones follow from bytesWritten.
        more();
    }

    // What each socket has sent so far, used to find the end of its headers.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace

class tst_FbPictureDownload : public QObject
{
    Q_OBJECT

private slots:
    void isPublic_data();
    void isPublic();
    void fetch_data();
    void fetch();
    void loopbackRefused();
    void cancel();
};

void tst_FbPictureDownload::isPublic_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("open");
    QTest::newRow("public IPv4") << "93.184.216.34" << true;
    QTest::newRow("public IPv6") << "2606:2800:220:1:248:1893:25c8:1946" << true;
    QTest::newRow("just outside 172.16/12") << "172.32.0.1" << true;
    for (const char *closed : {"127.0.0.1",
                               "127.255.0.9",
                               "::1",
                               "0.0.0.0",
                               "::",
                               "10.1.2.3",
                               "172.16.0.1",
                               "172.31.255.255",
                               "192.168.1.1",
                               "169.254.169.254",
                               "100.64.0.1",
                               "224.0.0.1",
                               "255.255.255.255",
                               "fe80::1",
                               "fc00::1",
                               "fd12:3456::1",
                               "::ffff:127.0.0.1",
                               "::ffff:10.0.0.1",
                               "::ffff:169.254.169.254",
                               "64:ff9b::a00:1",
                               "2002:7f00:1::1"})
        QTest::addRow("closed: %s", closed) << closed << false;
}

void tst_FbPictureDownload::isPublic()
{
    QFETCH(QString, address);
    QFETCH(bool, open);
    QCOMPARE(FbPictureDownload::isPublic(QHostAddress(address)), open);
}

void tst_FbPictureDownload::fetch_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("reason"); // part of the error

    QTest::newRow("a picture") << "/picture.png" << true << QString();
    QTest::newRow("a redirect to the same scheme") << "/moved.png" << true << QString();
    // The server declares image/png here, so the refusal has to come from the bytes and not from
    // the header.
    QTest::newRow("an HTML page sent as a PNG") << "/page.html" << false << "no PNG, JPEG";
    QTest::newRow("an SVG picture") << "/picture.svg" << false << "no PNG, JPEG";
    QTest::newRow("a missing picture") << "/missing.png" << false << "";
    // The expected text matters: a plain connection failure would also give an error, but not this
    // one.
    QTest::newRow("a redirect to ftp") << "/to-ftp.png" << false << "another kind of address";
    QTest::newRow("a redirect to https") << "/to-https.png" << false << "another kind of address";
    QTest::newRow("redirects without end") << "/loop.png" << false << "more than 5 times";
    // The server declares one byte more than maxSize, sends a tiny picture and leaves the
    // connection open. The refusal must therefore come from the declared length, as that many
    // bytes never arrive.
    QTest::newRow("over the size limit, declared") << "/huge.png" << false << "larger than 20 MB";
    QTest::newRow("over the size limit, streamed")
            << "/endless.png" << false << "larger than 20 MB";
    QTest::newRow("a server that never answers") << "/silent.png" << false << "no answer within";
    QTest::newRow("a file URL") << "file:///etc/hostname" << false << "only http and https";
}

void tst_FbPictureDownload::fetch()
{
    QFETCH(QString, path);
    QFETCH(bool, picture);
    QFETCH(QString, reason);

    PathServer server;
    QVERIFY(server.isListening());
    // Declared after the server, so it is destroyed first, while the server still exists.
    LoopbackDownload download;
    // Short, so that the silent server's row is quick; the limit is what is tested.
    download.setTimeout(1000);
    // The spy must be in place before start(), since a refusal may be signalled from within that
    // call. wait() alone would miss such a signal, which is why the list is looked at first.
    QSignalSpy finished(&download, &FbPictureDownload::finished);
    // A row beginning with a slash is a path on the test server; another one, such as the file
    // URL, is used as it stands.
    const QUrl url(path.startsWith('/') ? server.url(path) : path);
    download.start(url);
    // A refused URL is told at once.
    QVERIFY(!finished.isEmpty() || finished.wait(30000));
    QCOMPARE(finished.size(), 1);
    // The signal carries the URL that was asked for, even when a redirect led to another one.
    QCOMPARE(finished.first().at(0).toUrl(), url);
    const QByteArray data = finished.first().at(1).toByteArray();
    const QString error = finished.first().at(2).toString();
    QVERIFY2(data.isEmpty() == !picture, qPrintable(error));
    if (picture) {
        QCOMPARE(data, FbTest::pngImage(3, 3));
        QVERIFY(error.isEmpty());
        // The request names the host, not the address it was sent to.
        QVERIFY(!server.hosts.isEmpty());
        // After a redirect the server has seen two requests, so the last Host header belongs to
        // the one that brought the picture.
        QCOMPARE(server.hosts.last(),
                 QStringLiteral("127.0.0.1:%1").arg(server.serverPort()).toLatin1());
    } else {
        QVERIFY2(!error.isEmpty(), "a refusal says why");
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
    QVERIFY(!download.isBusy());
}

void tst_FbPictureDownload::loopbackRefused()
{
    PathServer server;
    QVERIFY(server.isListening());
    FbPictureDownload download;
    QSignalSpy finished(&download, &FbPictureDownload::finished);
    // One address is written out, one is a name that has to be looked up first, and one is IPv6.
    // All three must end in the same refusal.
    for (const QString &host :
         {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("[::1]")}) {
        download.start(QUrl(
                QStringLiteral("http://%1:%2/picture.png").arg(host).arg(server.serverPort())));
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.last().at(1).toByteArray().isEmpty());
        QVERIFY2(finished.last().at(2).toString().contains("not contacted"),
                 qPrintable(finished.last().at(2).toString()));
    }
    // The error text alone would not prove that nothing was sent, so the server's own count is
    // checked too.
    QCOMPARE(server.requests, 0);
    QVERIFY(!server.hasPendingConnections());
}

void tst_FbPictureDownload::cancel()
{
    PathServer server;
    LoopbackDownload download;
    QSignalSpy finished(&download, &FbPictureDownload::finished);
    download.start(QUrl(server.url("/silent.png")));
    // A busy download is enough to go on, so cancel() may come before the server has read the
    // request.
    QTRY_VERIFY(server.requests == 1 || server.hasPendingConnections() || download.isBusy());
    download.cancel();
    // No event loop runs between cancel() and this line, so the signal has to be sent from within
    // cancel().
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished.first().at(1).toByteArray().isEmpty());
    QCOMPARE(finished.first().at(2).toString(), QStringLiteral("cancelled"));
    QVERIFY(!download.isBusy());
}

QTEST_GUILESS_MAIN(tst_FbPictureDownload)
#include "tst_fbpicturedownload.moc"
