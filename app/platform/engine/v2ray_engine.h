#pragma once

#include "platform/engine/engine_plan.h"
#include "platform/engine/traffic_guard.h"
#include "util/generation.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <memory>

class ChannelMessenger;
class EngineProcess;
class MethodReply;
class SystemProxy;
class V2rayApi;

// The engine host on Linux: answers "velquin/vpn" and pushes to
// "velquin/vpn/status" and "velquin/vpn/stats" for a real engine (v2ray) run
// as a child process.
//
// start(config): the configuration is checked and rewritten with the host's
// own loopback inbounds (SOCKS, HTTP, the engine's API, one probe port per
// node), the engine is started, "connecting" is sent, and "on" follows only
// once a request through the first node has come back; then the desktop's
// proxy settings point at the engine. "error" when the engine exits, refuses
// the configuration or no request gets through within the connect limit.
// stop(): the engine is ended, the desktop's settings put back, "off". A
// holding stop (the app's, on its way to the next start) does the same
// without the kill switch; with it, the machine stays held as after a drop:
// the desktop's settings keep pointing at the dead port, and the guard lets
// out only the engine's traffic to the last nodes and TCP to the addresses
// the stop allows (the app's backend), until the next start takes over, a
// plain stop, or the switch turned off.
//
// While on, a statistics event every statsPeriod from the engine's own
// counters, and a probe round through every node each probePeriod. The
// engine keeps no connection to the node while idle, so the probes are how
// a drop shows: when the connected node misses missedRoundsToDrop rounds in
// a row, the tunnel has dropped ("error"), as when the engine ends.
//
// The kill switch in this mode: after an unexpected drop, the desktop's proxy
// settings are left pointing at the dead port, so applications that follow
// them fail rather than go direct, until the user reconnects or disconnects.
// With it off, a drop puts the settings back at once.
//
// With a TrafficGuard (the privileged service) the host carries the whole
// machine instead of the desktop's proxy settings: the engine gets a
// transparent inbound and marks its own connections, node addresses must be
// IP addresses, and the guard's rules follow the tunnel. With the kill switch
// on, nothing but the engine's traffic to the nodes leaves from the moment of
// start (held), through "on" (captured), after a drop or the engine's death
// (held again) until stop or the switch turned off; with it off, traffic goes
// direct until "on" and again after a drop. A guard that cannot be set makes
// start fail, or the tunnel drop, rather than run unguarded.
//
// The settings a crashed run left are put back when the host is made. Never
// throws; never logs the configuration.
class V2rayEngine : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds statsPeriod{1000};
        std::chrono::milliseconds probePeriod{5000};
        std::chrono::milliseconds probeLimit{3000};
        std::chrono::milliseconds connectLimit{10000};
        std::chrono::milliseconds apiLimit{800};
        // Probe rounds in a row in which the connected node did not answer
        // before the tunnel counts as dropped.
        int missedRoundsToDrop = 2;
    };
    struct Options {
        QString program = QStringLiteral("v2ray");
        // Preferred local proxy ports; any free ones when taken (0: any).
        quint16 socksPort = 0;
        quint16 httpPort = 0;
        // The firewall for the whole machine (system-wide mode), or none.
        TrafficGuard *trafficGuard = nullptr;
    };

    V2rayEngine(ChannelMessenger *messenger, SystemProxy *systemProxy, Options options,
                Timing timing, QObject *parent = nullptr);
    ~V2rayEngine() override;

    bool killSwitch() const { return _killSwitch; }
    // The local proxy ports of the current run (0 when none).
    quint16 socksPort() const { return _ports.socks; }
    quint16 httpPort() const { return _ports.http; }
    // The engine's process id while it runs, else 0.
    qint64 enginePid() const;

    // The engine's full path when it is installed, else empty.
    static QString findProgram(const QString &name = QStringLiteral("v2ray"));

private:
    void _handle(const QString &method, const QVariant &arguments, const MethodReply &reply);
    void _start(const QString &config, const MethodReply &reply);
    void _setKillSwitch(bool enabled);
    // The guard's rules for a tunnel that is not on: held with the kill
    // switch, none without. False when they could not be set.
    bool _guardWhileDown();
    // hold: a stop on the way to the next start (see EngineRequest).
    void _stop(const std::optional<HoldAllowance> &hold);
    QCoro::Task<> _awaitFirstRequest(Generation::Token generation);
    QCoro::Task<> _sampleStats(Generation::Token generation);
    QCoro::Task<> _probeRound(Generation::Token generation);
    void _onEngineExited(const QString &lastLine);
    void _fail(const QString &why);
    void _tearDown();
    void _sendStatus(const QString &status);

    ChannelMessenger *_messenger;
    SystemProxy *_systemProxy;
    Options _options;
    Timing _timing;
    bool _killSwitch = false;
    bool _on = false;
    // Moves on with every start, stop and drop: work begun before publishes nothing.
    Generation _generation;
    EnginePlan _plan;
    // The node addresses the guard lets the engine reach.
    QList<QHostAddress> _nodes;
    EnginePorts _ports;
    std::unique_ptr<EngineProcess> _process;
    std::shared_ptr<V2rayApi> _api;
    QTimer _statsTimer;
    QTimer _probeTimer;
    QElapsedTimer _sinceLastSample;
    bool _sampling = false;
    bool _probing = false;
    int _missedRounds = 0;
    qint64 _uploadBytes = 0;
    qint64 _downloadBytes = 0;
    QVariantList _lastProbes;
};
