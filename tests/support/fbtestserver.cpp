/*
 * Listens on a free loopback port and answers HTTP requests with one fixed PNG picture, whatever
 * they ask for; all of it runs in Qt's event loop.
 */
#include "fbtestserver.h"

#include "fbtestsupport.h"

#include <QTcpSocket>

FbTestServer::FbTestServer()
    : m_picture(FbTest::pngImage(3, 3, Qt::green))
{
    listen(QHostAddress::LocalHost);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, socket, [socket, this] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                              + QByteArray::number(m_picture.size()) + "\r\n\r\n" + m_picture);
                // The socket closes only after the written bytes are sent, so the picture arrives
                // whole; its disconnected signal then frees it.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FbTestServer::base() const
{
    if (!isListening())
        return QString();
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}
