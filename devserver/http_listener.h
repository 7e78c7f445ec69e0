#pragma once

#include "steady_tcp_server.h"

// The HTTP front's listener. Its listen queue is long, so a burst of clients
// waits to be accepted instead of being turned away, and every connection it
// hands on comes with its ConnectionGuard.
class HttpListener : public SteadyTcpServer {
    Q_OBJECT
public:
    static constexpr int backlog = 1024;

    explicit HttpListener(QObject *parent = nullptr);

protected:
    void prepare(QTcpSocket *socket) override;
};
