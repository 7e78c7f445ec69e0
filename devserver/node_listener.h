#pragma once

#include "steady_tcp_server.h"

#include <QList>
#include <QObject>

class QTcpSocket;

// One node's front door: a TCP listener on 127.0.0.1 that accepts and holds
// connections and echoes what it receives, so a tunnel's keep-alive bytes
// come back. Stopping closes the listener and drops every connection.
class NodeListener : public QObject {
    Q_OBJECT
public:
    explicit NodeListener(QObject *parent = nullptr);

    // Listens on the wanted port, or on any free one when that is taken.
    // A restart reuses the port of the previous run.
    bool start(quint16 wantedPort);
    void stop();

    bool running() const { return _server.isListening(); }
    quint16 port() const { return _port; }
    int connectionCount() const { return int(_sockets.size()); }
    // Bytes echoed back since the start of the process.
    qint64 bytesEchoed() const { return _bytesEchoed; }

private:
    void _accept();

    SteadyTcpServer _server;
    QList<QTcpSocket *> _sockets;
    quint16 _port = 0;
    qint64 _bytesEchoed = 0;
};
