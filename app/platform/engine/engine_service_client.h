#pragma once

#include "platform/channels/channel_messenger.h"
#include "platform/channels/channel_wire.h"

#include <QHash>
#include <QList>
#include <QLocalSocket>
#include <QObject>
#include <QTimer>
#include <chrono>

// The engine channels answered by the engine service of the machine
// (velquin-engined) over its Unix socket: every "velquin/vpn" request goes to
// the service as it is, its reply comes back to the caller, and its status
// and statistics events are sent on here. Nothing above the channels knows
// the engine runs in another process.
//
// The connection is opened at once and again for the next request after it
// is lost; a request waits for the service's greeting (at most
// connectLimit). When the connection is lost, the requests in flight fail
// ("service_gone"), and a tunnel that was connecting or on is reported as
// dropped ("error"): its fate is the service's now. Owns its socket, never
// the messenger. Never throws.
class EngineServiceClient : public QObject {
    Q_OBJECT
public:
    EngineServiceClient(ChannelMessenger *messenger, QString socketPath,
                        std::chrono::milliseconds connectLimit = std::chrono::seconds(3),
                        QObject *parent = nullptr);
    ~EngineServiceClient() override;

    // Whether a service at socketPath lets this process in: its greeting
    // arrives within limit. Blocks for at most limit; for the choice of host
    // at start, when the socket is there at all.
    static bool answers(const QString &socketPath, std::chrono::milliseconds limit);

signals:
    // The connection to the service ended, or could not be made.
    void lost();

private:
    void _handle(const QString &method, const QVariant &arguments, const MethodReply &reply);
    void _open();
    void _read();
    void _lost();
    void _send(const QByteArray &frame);

    ChannelMessenger *_messenger;
    QString _socketPath;
    QLocalSocket _socket;
    QTimer _connectTimer;
    ChannelWire::FrameReader _reader;
    bool _greeted = false;
    qint64 _nextId = 1;
    // Requests sent and not yet answered, by id.
    QHash<qint64, MethodReply> _pending;
    // Frames waiting for the greeting.
    QList<QByteArray> _queued;
    // The last status the service reported, to tell a lost tunnel.
    QString _status;
};
