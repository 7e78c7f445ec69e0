/*
 * Provides loopback ports that misbehave in two ways. refusedPort binds a port and frees it again.
 * SilentListener uses a raw socket whose accept queue it fills with connected QTcpSockets, so that
 * further connection attempts hang.
 */
#include "silent_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

quint16 refusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // The server closes when it goes out of scope, so the returned port has no listener unless
    // something else binds it later.
    return server.serverPort();
}

SilentListener::SilentListener()
{
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays zero, so bind picks a free port and getsockname reads it back into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto *raw = reinterpret_cast<sockaddr *>(&address);
    // If any of these steps fails, port stays 0.
    if (::bind(_fd, raw, length) != 0 || ::listen(_fd, 0) != 0 ||
        ::getsockname(_fd, raw, &length) != 0)
        return;
    port = ntohs(address.sin_port);
    // Fill the queue until a connection request goes unanswered.
    for (int i = 0; i < 16; ++i) {
        auto &filler = _fillers.emplace_back(std::make_unique<QTcpSocket>());
        filler->connectToHost(QHostAddress::LocalHost, port);
        // The first filler that fails to connect within 150 ms shows that the queue is full, and
        // port is kept.
        if (!filler->waitForConnected(150))
            return;
    }
    // All 16 fillers connected, so the queue never filled and port is reported as 0.
    port = 0;
}

SilentListener::~SilentListener()
{
    ::close(_fd);
}
