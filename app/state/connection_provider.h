#pragma once

#include "bridge/vpn_stats_event.h"
#include "bridge/vpn_status.h"
#include "models/node.h"
#include "services/connect_api.h"
#include "state/connection_state.h"
#include "util/clock.h"
#include "util/generation.h"
#include "util/timing.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class AuthNotifier;
class BackendAddresses;
class DeviceIdentity;
class DeviceLimitHolder;
class EffectiveNodeHolder;
class NetworkReachability;
class NodesNotifier;
class SelectedNodeController;
class SettingsController;
class SleepMonitor;
class VpnBridge;

// The state machine between the user's intent, the backend and the engine:
// connect fetches a configuration for the effective node (renewing the token
// once on 401) and starts the engine; the engine's status events decide the
// phase. While on it keeps the elapsed time, feeds the engine's latency to the
// catalogue and runs the health watchdog, which reconnects, fails over under
// smart select, or ends the connection with a notice.
//
// Owns its timers and the ConnectApi of the last fetch. Every failure ends in
// phase off with a message; nothing is thrown to callers. A stop the
// controller asked for itself never counts as a drop. The phase connecting
// lasts at most Timing::connectAttempt, whether the attempt just started or
// the engine fell back from on, and whatever the engine answers or not.
//
// Sleep, or the loss of the network, stops a connection in order and
// remembers its node (sleep also tells the backend, as a user stop does); once the system is awake
// and has a network again it connects there once, without counting that as one of the watchdog's
// reconnects. Until then the message says it waits for the network. Any
// connect or disconnect of the user's own drops that reconnect.
//
// Only the user's disconnect, cancel, sign-out, the end of an attempt that
// is not retried, and giving up after a drop stop the engine plainly; the
// stops on the way to the next start (the watchdog's reconnect and
// failover, a drop it handles, another node picked, sleep, a lost network)
// hold, so that with the kill switch on nothing leaves the machine but to
// the nodes and the backend's addresses, kept since the user's connect.
class ConnectionController : public QObject {
    Q_OBJECT
public:
    // What the controller reads and writes; all outlive it.
    struct Collaborators {
        VpnBridge *bridge = nullptr;
        AuthNotifier *auth = nullptr;
        NodesNotifier *nodes = nullptr;
        EffectiveNodeHolder *effectiveNode = nullptr;
        SelectedNodeController *selectedNode = nullptr;
        SettingsController *settings = nullptr;
        DeviceIdentity *deviceIdentity = nullptr;
        DeviceLimitHolder *deviceLimit = nullptr;
        ConnectApiFactory connectApiFactory;
        // Either may be absent: a system that never sleeps, a network always there.
        SleepMonitor *sleep = nullptr;
        NetworkReachability *network = nullptr;
        // Absent: holding stops let out no backend address.
        BackendAddresses *backendAddresses = nullptr;
    };

    ConnectionController(Collaborators collaborators, Timing timing, const Clock *clock,
                         QObject *parent = nullptr);
    ~ConnectionController() override;

    const ConnectionState &state() const { return _state; }
    // The node of the attempt or the connection while connecting or on;
    // nothing while off. Changes come with changed.
    const std::optional<Node> &nodeInUse() const { return _published; }

    // The connect button: off connects, on disconnects, connecting is ignored.
    void toggle();
    // The user gives up the attempt under way: the phase is off at once with
    // no message, the engine is stopped and the backend told, unwatched.
    // Nothing while off or on.
    void cancel();
    // The user wants the connection off: on disconnects as the button does,
    // connecting cancels the attempt, off drops a reconnect that waits for
    // the system.
    void stayOff();
    // The user picked another node: reconnect to it when connecting or on.
    QCoro::Task<> onNodeChanged();
    // The application came to the foreground (true) or went to the background.
    void setForeground(bool foreground);
    // A connection that sleep or a lost network ended waits to come back.
    bool reconnectPending() const { return _resumeNode.has_value(); }

signals:
    void changed();

private:
    // How the engine is stopped: for good, or on the way to the next start.
    enum class EngineStop { plain, hold };

    // Connects to the effective node, or to the given one.
    QCoro::Task<> _connect(std::optional<Node> target = std::nullopt);
    QCoro::Task<QString> _fetchConfigWithRefresh(QString nodeId);
    QCoro::Task<QString> _fetchConfig(QString deviceId, QString nodeId);
    // False when a newer attempt overtook it while the engine stopped.
    QCoro::Task<bool> _disconnect(EngineStop kind, bool revokeCredential = false);
    QCoro::Task<> _stopEngine(Generation::Token stop, EngineStop kind);
    // An attempt after a holding stop ended in off: the machine goes direct again.
    void _releaseHold();
    std::optional<TextPair> _heldNotice(std::optional<TextPair> message) const;
    // Tells the backend the device left the node of the last fetch; best effort.
    QCoro::Task<> _backendDisconnect();
    void _onKernelStatus(VpnStatus status);
    void _onStats(const VpnStatsEvent &event);
    void _onAuthChanged();
    void _startElapsed();
    void _refreshElapsed();
    void _stopElapsed();
    void _onAttemptTimeout();

    void _startWatchdog();
    void _stopWatchdog();
    QCoro::Task<> _checkHealth();
    QCoro::Task<> _onNodeUnhealthy();
    QCoro::Task<bool> _tryAutoReconnectCurrent();
    std::optional<QString> _pickAlternativeCode(const QString &region) const;
    QCoro::Task<> _handleUnexpectedOff();

    QCoro::Task<> _onGoingToSleep();
    void _onWokeUp();
    void _onReachableChanged(bool reachable);
    // Stops the engine, to connect to the same node when the system allows.
    QCoro::Task<> _suspend();
    void _resumeWhenPossible();
    bool _networkReachable() const;

    Node _nodeInUse() const;
    void _publish(ConnectionState state);
    void _replaceConnectApi(std::unique_ptr<ConnectApi> api);

    Collaborators _c;
    Timing _timing;
    const Clock *_clock;
    ConnectionState _state;
    std::optional<Node> _published;

    QTimer _elapsedTimer;
    std::optional<Clock::TimePoint> _connectedSince;
    QTimer _watchdogTimer;
    bool _healthCheckRunning = false;
    // The main window is shown; the watchdog runs only then.
    bool _foreground = true;
    // Moves on whenever the watchdog stops, so a check that resumes later knows.
    Generation _watchdogRun;
    std::optional<Clock::TimePoint> _lastGoodProbeAt;
    std::optional<Clock::TimePoint> _lastStatsAt;
    std::optional<TextPair> _pendingNotice;
    bool _userStopped = false;
    ConnectApi *_connectApi = nullptr;
    std::optional<Node> _currentNode;
    int _reconnectAttempts = 0;
    // The node to go back to once awake with a network; set while a stop
    // for sleep or a lost network runs and while the reconnect waits.
    std::optional<Node> _resumeNode;
    bool _asleep = false;

    // Moves on with every connect and disconnect: an attempt that resumes
    // overtaken stays silent.
    Generation _attempt;
    QTimer _attemptTimer;
    // The generation a cancel moved to: while still current, a fetch the
    // cancel overtook tells the backend it will not be used.
    std::optional<Generation::Token> _cancelled;
    // The stop whose "off" the engine has yet to report (before or after its
    // reply); that report is ours, not a drop. It ends with the report, with
    // the stop failing, with the engine's "connecting" or "on", and when the
    // next attempt hands the engine its configuration.
    std::optional<Generation::Token> _stopEcho;
    bool _wasLoggedIn = false;
    // The last stop held the engine and no start has taken over since.
    bool _held = false;
};

// The latest statistics event of the engine, for the connect page's speeds.
class VpnStatsHolder : public QObject {
    Q_OBJECT
public:
    explicit VpnStatsHolder(VpnBridge *bridge, QObject *parent = nullptr);

    const std::optional<VpnStatsEvent> &state() const { return _state; }

signals:
    void changed();

private:
    std::optional<VpnStatsEvent> _state;
};
