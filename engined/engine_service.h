#pragma once

#include "platform/channels/channel_wire.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <sys/types.h>

class ChannelMessenger;
class QLocalServer;
class QLocalSocket;

// The engine channels of this process's host, served to other processes on a
// Unix socket. Owns the server and its client connections, not the host.
//
// A connecting process is let in only when peerAllowed() says so; it is then
// greeted once and may send requests, which are read strictly
// (EngineWire::parseRequest, then EngineRequest::parse): only "start",
// "stop" and "setKillSwitch" with their arguments reach the host, anything
// else is answered with an error, and a message that is not a request at
// all, or a broken frame, ends the connection. Every status and statistics
// event of the host goes to every client let in. A client that does not
// read its events (over outputLimit waiting) is dropped. A reply whose client
// has gone is dropped. Never throws.
class EngineService : public QObject {
    Q_OBJECT
public:
    using PeerCheck = std::function<bool(qintptr descriptor)>;

    EngineService(ChannelMessenger *messenger, PeerCheck allowed, QObject *parent = nullptr);
    ~EngineService() override;

    // Listens on a new socket at path (one left over is replaced), made
    // readable and writable by its owner and group only.
    bool listen(const QString &path, std::optional<gid_t> group);
    // Serves a socket the system handed over already listening.
    bool listenOn(qintptr descriptor);

    int clientCount() const { return int(_clients.size()); }

private:
    struct Client;
    void _accept();
    void _read(QLocalSocket *socket);
    QCoro::Task<> _forward(QPointer<QLocalSocket> socket, qint64 id, QString method,
                           QVariant arguments);
    void _send(QLocalSocket *socket, const QVariant &message);
    void _broadcast(const QString &channel, const QVariant &value);
    void _drop(QLocalSocket *socket, const QString &why);

    ChannelMessenger *_messenger;
    PeerCheck _allowed;
    QLocalServer *_server;
    QHash<QLocalSocket *, std::shared_ptr<ChannelWire::FrameReader>> _clients;
};
