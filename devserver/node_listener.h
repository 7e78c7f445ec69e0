#pragma once

#include "node_server.h"
#include "steady_tcp_server.h"

#include <QList>

class QTcpSocket;

// A node without the engine: a TCP listener on 127.0.0.1 that accepts and
// holds connections and echoes what it receives. Enough for latency probes;
// it carries no tunnel. Stopping closes the listener and drops every
// connection.
class NodeListener : public NodeServer {
    Q_OBJECT
public:
    explicit NodeListener(QObject *parent = nullptr);

    bool start(quint16 wantedPort) override;
    void stop() override;
    bool waitUntilServing(QDeadlineTimer) override { return running(); }

    bool running() const override { return _server.isListening(); }
    quint16 port() const override { return _port; }
    int connectionCount() const override { return int(_sockets.size()); }
    QString kind() const override { return QStringLiteral("echo"); }

private:
    void _accept();

    SteadyTcpServer _server;
    QList<QTcpSocket *> _sockets;
    quint16 _port = 0;
};
