/*
 * Serves an echo node on a TCP listener. _accept adopts each pending connection, echoes what it
 * reads and forgets it on disconnect; stop closes the listener and aborts what remains.
 */
#include "node_listener.h"

#include <QTcpSocket>

NodeListener::NodeListener(QObject *parent)
    : NodeServer(parent)
{
    connect(&_server, &QTcpServer::newConnection, this, &NodeListener::_accept);
}

bool NodeListener::start(quint16 wantedPort)
{
    if (running())
        return true;
    // A restart reuses the last port; when that port or the wanted one is taken, any free port is
    // used.
    const quint16 wanted = _port != 0 ? _port : wantedPort;
    if (!_server.listen(QHostAddress::LocalHost, wanted) &&
        !_server.listen(QHostAddress::LocalHost, 0))
        return false;
    _port = _server.serverPort();
    return true;
}

void NodeListener::stop()
{
    _server.close();
    // The list is cleared first, so a disconnected handler firing for these sockets finds nothing
    // to remove and does not delete them again.
    const QList<QTcpSocket *> sockets = _sockets;
    _sockets.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void NodeListener::_accept()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        _sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { socket->write(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (_sockets.removeOne(socket))
                socket->deleteLater();
        });
    }
}
