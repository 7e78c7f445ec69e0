#pragma once

#include "util/generation.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <memory>

class ChannelMessenger;
class MethodReply;
class QTcpSocket;

// Stands in for the native VPN engine on machines without one. It answers
// "velquin/vpn" and pushes to "velquin/vpn/status" and "velquin/vpn/stats".
//
// The configuration it reads is JSON naming the node's outbounds:
//   {"outbounds":[{"tag":"jp-1","server":"127.0.0.1","server_port":40001}, ...]}
// The first outbound is the tunnel: the engine opens and holds a real TCP
// connection to it, sending a small keep-alive each period, and counts the
// bytes that really cross. Every outbound is probed with a real TCP connect
// each period and reported in "urltestResults". A successful probe never
// reports less than 1 ms, since the channel reserves 0 and below for failure.
//
// Status: "connecting" after start, "on" once the tunnel is open, "error" when
// it cannot open or drops, "off" after stop, holding or not (it guards no
// traffic). The kill switch is kept as a flag.
class SimulatedEngine : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds statsPeriod{1000};
        std::chrono::milliseconds probeLimit{3000};
        std::chrono::milliseconds connectLimit{10000};
    };

    explicit SimulatedEngine(ChannelMessenger *messenger, QObject *parent = nullptr);
    SimulatedEngine(ChannelMessenger *messenger, Timing timing, QObject *parent = nullptr);
    ~SimulatedEngine() override;

    bool killSwitch() const { return _killSwitch; }

    struct Outbound {
        QString tag;
        QString server;
        quint16 port = 0;
    };

    // The usable outbounds a configuration text names (a server and a port
    // in 1..65535), or nothing when it names none. Public for the fuzz test.
    static std::optional<QList<Outbound>> parseConfig(const QString &config);

private:
    void _handle(const QString &method, const QVariant &arguments, const MethodReply &reply);
    QCoro::Task<> _openTunnel(Generation::Token generation);
    QCoro::Task<> _probeRound(Generation::Token generation);
    void _tearDown();
    void _onTunnelLost();
    void _emitStats();
    void _sendStatus(const QString &status);

    ChannelMessenger *_messenger;
    Timing _timing;
    bool _killSwitch = false;
    // Moves on with every start, stop and drop: a tunnel or probe round
    // begun before publishes nothing.
    Generation _generation;
    QList<Outbound> _outbounds;
    std::unique_ptr<QTcpSocket> _tunnel;
    QTimer _statsTimer;
    QElapsedTimer _sinceLastStats;
    qint64 _uploadBytes = 0;
    qint64 _downloadBytes = 0;
    qint64 _lastUploadBytes = 0;
    qint64 _lastDownloadBytes = 0;
    QVariantList _lastProbes;
    bool _probing = false;
};
