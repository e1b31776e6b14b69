#ifndef FBTESTSERVER_H
#define FBTESTSERVER_H

#include <QByteArray>
#include <QTcpServer>

// An HTTP server on the loopback address that answers every request with a small PNG
// picture and counts the connections made to it: what must stay at zero while a book
// whose pictures point at it is opened, shown or saved.
class FbTestServer : public QTcpServer
{
public:
    FbTestServer();

    // "http://127.0.0.1:PORT" (no slash at the end); empty if listening failed.
    QString base() const;
    // Connections accepted so far, and those the kernel holds that were not accepted.
    int connections() const { return m_connections + (hasPendingConnections() ? 1 : 0); }

private:
    int m_connections = 0;
    QByteArray m_picture;
};

#endif // FBTESTSERVER_H
