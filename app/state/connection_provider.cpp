#include "state/connection_provider.h"

#include "bridge/log.h"
#include "bridge/vpn_bridge.h"
#include "l10n/app_text.h"
#include "platform/network_reachability.h"
#include "platform/sleep_monitor.h"
#include "services/backend_addresses.h"
#include "services/device_identity.h"
#include "state/auth_provider.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "util/printable.h"

#include <stdexcept>

using namespace std::chrono;

namespace {

const QString deviceLimitCode = QStringLiteral("DEVICE_LIMIT_EXCEEDED");

// Thrown through a connect whose controller went away while it waited.
struct ControllerGone : std::exception {};

TextPair connectFailed()
{
    return {QStringLiteral("连接失败,请重试"), QStringLiteral("Connection failed, please retry")};
}

} // namespace

ConnectionController::ConnectionController(Collaborators collaborators, Timing timing,
                                           const Clock *clock, QObject *parent)
    : QObject(parent)
    , _c(std::move(collaborators))
    , _timing(timing)
    , _clock(clock)
{
    connect(_c.bridge, &VpnBridge::statusChanged, this, &ConnectionController::_onKernelStatus);
    connect(_c.bridge, &VpnBridge::statsReceived, this, &ConnectionController::_onStats);

    _wasLoggedIn = _c.auth->state().isLoggedIn();
    connect(_c.auth, &AuthNotifier::changed, this, &ConnectionController::_onAuthChanged);

    _elapsedTimer.setInterval(_timing.elapsedTick);
    connect(&_elapsedTimer, &QTimer::timeout, this, &ConnectionController::_refreshElapsed);
    _watchdogTimer.setInterval(_timing.watchdogPeriod);
    connect(&_watchdogTimer, &QTimer::timeout, this, [this] { _checkHealth(); });
    _attemptTimer.setSingleShot(true);
    _attemptTimer.setInterval(_timing.connectAttempt);
    connect(&_attemptTimer, &QTimer::timeout, this, [this] { _onAttemptTimeout(); });

    // The device limit stopped a connect; a freed slot lets it go on.
    connect(_c.deviceLimit, &DeviceLimitHolder::resumeConnect, this, [this](const Node &node) {
        if (_state.phase != VpnPhase::off || !_c.auth->state().isLoggedIn())
            return;
        _resumeNode.reset();
        _reconnectAttempts = 0;
        logLine(QStringLiteral("Connect"),
                QStringLiteral("resuming the connect to %1 now that a device slot is free")
                    .arg(printable(node.region)));
        _connect(node);
    });
    if (_c.sleep) {
        connect(_c.sleep, &SleepMonitor::goingToSleep, this, [this] { _onGoingToSleep(); });
        connect(_c.sleep, &SleepMonitor::wokeUp, this, &ConnectionController::_onWokeUp);
    }
    if (_c.network)
        connect(_c.network, &NetworkReachability::reachableChanged, this,
                &ConnectionController::_onReachableChanged);
}

ConnectionController::~ConnectionController() = default;

void ConnectionController::toggle()
{
    switch (_state.phase) {
    case VpnPhase::off:
        _resumeNode.reset();
        _reconnectAttempts = 0;
        _connect();
        break;
    case VpnPhase::connecting:
        break;
    case VpnPhase::on:
        _resumeNode.reset();
        _userStopped = true;
        _disconnect(EngineStop::plain, true);
        break;
    }
}

void ConnectionController::cancel()
{
    if (_state.phase != VpnPhase::connecting)
        return;
    logLine(QStringLiteral("Connect"), QStringLiteral("attempt cancelled by the user"));
    _resumeNode.reset();
    _pendingNotice.reset();
    _reconnectAttempts = 0;
    // A report the engine sends before the stop reaches it is no drop.
    _userStopped = true;
    const Generation::Token stop = _attempt.next();
    _cancelled = stop;
    _backendDisconnect();
    _stopElapsed();
    _stopWatchdog();
    _publish({VpnPhase::off, {}, std::nullopt});
    _stopEngine(stop, EngineStop::plain);
}

void ConnectionController::stayOff()
{
    if (_state.phase == VpnPhase::on) {
        toggle();
        return;
    }
    if (_state.phase == VpnPhase::connecting) {
        cancel();
        return;
    }
    if (_state.phase == VpnPhase::off) {
        if (_resumeNode) {
            _resumeNode.reset();
            // The notice that it waits for the network is no longer true.
            _publish({VpnPhase::off, {}, std::nullopt});
        }
        // The user's disconnect: a machine held since a drop goes direct.
        _releaseHold();
    }
}

QCoro::Task<> ConnectionController::onNodeChanged()
{
    if (_state.phase == VpnPhase::off || _resumeNode) {
        // A reconnect waiting for the system is the next connect: it takes the
        // new node, also while the stop for sleep or the network still runs.
        if (_resumeNode)
            _resumeNode = _c.effectiveNode->state();
        co_return;
    }
    _resumeNode.reset();
    QPointer<ConnectionController> self(this);
    const bool current = co_await _disconnect(EngineStop::hold);
    if (self && current)
        co_await _connect();
}

void ConnectionController::setForeground(bool foreground)
{
    _foreground = foreground;
    if (!foreground) {
        _stopWatchdog();
        return;
    }
    if (_state.phase != VpnPhase::on)
        return;
    if (!_watchdogTimer.isActive())
        _startWatchdog();
    _refreshElapsed();
}

QCoro::Task<> ConnectionController::_connect(std::optional<Node> target)
{
    QPointer<ConnectionController> self(this);
    const Generation::Token attempt = _attempt.next();
    _pendingNotice.reset();
    _userStopped = false;
    _lastGoodProbeAt.reset();
    _lastStatsAt.reset();
    const Node node = target ? *target : _c.effectiveNode->state();
    // Set first, so that the phase connecting already names the node.
    if (!node.id.isEmpty())
        _currentNode = node;
    _publish({VpnPhase::connecting, {}, std::nullopt});

    logLine(QStringLiteral("Connect"),
            QStringLiteral("_connect node=%1 uuid=%2 selected=%3 nodes=%4")
                .arg(node.region,
                     node.id.isEmpty() ? QStringLiteral("EMPTY") : QStringLiteral("ok"),
                     _c.selectedNode->state(), QString::number(_c.nodes->nodes().size())));
    if (node.id.isEmpty()) {
        _publish({VpnPhase::off,
                  {},
                  TextPair{QStringLiteral("节点尚未就绪,请稍候重试"),
                           QStringLiteral("Nodes not ready, please retry")}});
        co_return;
    }

    std::optional<TextPair> failure;
    try {
        // At the user's connect, while names still resolve directly: the
        // stops before the next starts let the backend's addresses out.
        if (_c.backendAddresses) {
            co_await _c.backendAddresses->keep();
            if (!self)
                co_return;
        }
        const QString config = co_await _fetchConfigWithRefresh(node.id);
        if (!self)
            co_return;
        if (!_attempt.isCurrent(attempt)) {
            // The backend may have handed out the configuration after it
            // heard the cancel's disconnect: it hears it once more.
            if (_cancelled && _attempt.isCurrent(*_cancelled))
                _backendDisconnect();
            co_return;
        }
        // The engine echoes a stop before it takes the next start: an "off" or
        // "error" from here on belongs to this attempt, even when an earlier
        // stop was never echoed.
        _stopEcho.reset();
        _held = false;
        co_await _c.bridge->start(config);
        co_return;
    } catch (const ConnectApiException &error) {
        if (!self || !_attempt.isCurrent(attempt))
            co_return;
        if (error.code() == deviceLimitCode) {
            _c.deviceLimit->setFromConnect(DeviceLimit{error.maxDevices().value_or(0)}, node);
            _publish({VpnPhase::off, {}, std::nullopt});
            co_return;
        }
        failure = TextPair{error.messageZh(), error.messageEn()};
    } catch (...) {
        if (!self || !_attempt.isCurrent(attempt))
            co_return;
        failure = connectFailed();
    }
    _publish({VpnPhase::off, {}, _heldNotice(failure)});
}

QCoro::Task<QString> ConnectionController::_fetchConfigWithRefresh(QString nodeId)
{
    QPointer<ConnectionController> self(this);
    const QString deviceId = co_await _c.deviceIdentity->deviceId();
    if (!self)
        throw ControllerGone();
    // A 401 is answered inside the ConnectApi: one renewal, one more fetch.
    co_return co_await _fetchConfig(deviceId, nodeId);
}

QCoro::Task<QString> ConnectionController::_fetchConfig(QString deviceId, QString nodeId)
{
    _replaceConnectApi(_c.connectApiFactory());
    QPointer<ConnectApi> api(_connectApi);
    const bool splitCn = _c.settings->state().smartRoute;
    co_return co_await api->fetchConfig(deviceId, nodeId, splitCn);
}

void ConnectionController::_replaceConnectApi(std::unique_ptr<ConnectApi> api)
{
    // Requests still in flight on the old client end as failures.
    delete _connectApi;
    _connectApi = api.release();
    _connectApi->setParent(this);
}

QCoro::Task<bool> ConnectionController::_disconnect(EngineStop kind, bool revokeCredential)
{
    QPointer<ConnectionController> self(this);
    const Generation::Token stop = _attempt.next();
    if (revokeCredential)
        _backendDisconnect();
    _stopElapsed();
    _stopWatchdog();
    co_await _stopEngine(stop, kind);
    // A stop answered after the attempt limit ended things, or after a newer
    // stop or connect, has nothing left to say.
    if (!self || !_attempt.isCurrent(stop))
        co_return false;
    _publish({VpnPhase::off, {}, _heldNotice(_pendingNotice)});
    co_return true;
}

QCoro::Task<> ConnectionController::_stopEngine(Generation::Token stop, EngineStop kind)
{
    QPointer<ConnectionController> self(this);
    _stopEcho = stop;
    _held = kind == EngineStop::hold;
    // The user's disconnect ends the connection: the next connect looks again.
    if (!_held && _c.backendAddresses)
        _c.backendAddresses->forget();
    try {
        if (_held)
            co_await _c.bridge->stopHolding(_c.backendAddresses ? _c.backendAddresses->allowance()
                                                                : HoldAllowance{});
        else
            co_await _c.bridge->stop();
    } catch (...) {
        // A stop that failed is not echoed; the phase becomes off all the same.
        if (self && _stopEcho == stop)
            _stopEcho.reset();
    }
}

void ConnectionController::_releaseHold()
{
    if (_held)
        _stopEngine(_attempt.next(), EngineStop::plain);
}

std::optional<TextPair> ConnectionController::_heldNotice(std::optional<TextPair> message) const
{
    // With the kill switch on, an end the user did not ask for leaves the
    // machine held until the user connects, disconnects or turns it off: the
    // message says so after its reason, or the user is left without a
    // network and no word why.
    if (!message || !_held || !_c.settings || !_c.settings->state().killSwitch)
        return message;
    // The reason, its sentence closed, then what holds the machine.
    const auto joined = [](const QString &reason, const QString &close, const QString &space,
                           const QString &held) {
        static const QString closes = QStringLiteral("。.!！?？");
        const bool closed = !reason.isEmpty() && closes.contains(reason.back());
        return reason + (closed ? space : close) + held;
    };
    return TextPair{
        joined(message->zh, QStringLiteral("。"), QString(),
               QStringLiteral("Kill Switch 正在阻断网络:请重新连接,或在设置中关闭它")),
        joined(
            message->en, QStringLiteral(". "), QStringLiteral(" "),
            QStringLiteral(
                "Kill Switch is blocking the network: connect again, or turn it off in Settings"))};
}

QCoro::Task<> ConnectionController::_backendDisconnect()
{
    if (!_connectApi || !_currentNode || _currentNode->id.isEmpty())
        co_return;
    QPointer<ConnectionController> self(this);
    const QPointer<ConnectApi> api(_connectApi);
    const QString nodeId = _currentNode->id;
    try {
        const QString deviceId = co_await _c.deviceIdentity->deviceId();
        if (self && api)
            co_await api->disconnect(deviceId, nodeId);
    } catch (...) {
        // Best effort: the local disconnect never waits for or fails with this.
    }
}

void ConnectionController::_onKernelStatus(VpnStatus status)
{
    switch (status) {
    case VpnStatus::connecting:
        _stopEcho.reset();
        _publish(_state.withPhase(VpnPhase::connecting));
        _stopElapsed();
        _stopWatchdog();
        return;
    case VpnStatus::on:
        _stopEcho.reset();
        _publish(_state.withPhase(VpnPhase::on));
        _startElapsed();
        // In the background the watchdog waits for the window to return.
        if (_foreground)
            _startWatchdog();
        return;
    case VpnStatus::off:
    case VpnStatus::error:
        break;
    }
    if (_stopEcho) {
        _stopEcho.reset();
        return;
    }
    const VpnPhase previous = _state.phase;
    _stopElapsed();
    _stopWatchdog();
    // Stopped for sleep or a lost network: the reconnect that waits keeps its message.
    if (_resumeNode && previous == VpnPhase::off)
        return;
    if (!_userStopped && previous == VpnPhase::on && !_pendingNotice) {
        logLine(
            QStringLiteral("Watchdog"),
            QStringLiteral("unexpected kernel %1 after connected → node interrupted")
                .arg(status == VpnStatus::off ? QStringLiteral("off") : QStringLiteral("error")));
        _userStopped = false;
        _handleUnexpectedOff();
        return;
    }
    std::optional<TextPair> message = _pendingNotice;
    // The engine took the configuration but could not open the tunnel: an
    // attempt that fails must say so, not just fall back to off.
    if (!message && !_userStopped && previous == VpnPhase::connecting)
        message = connectFailed();
    _publish({VpnPhase::off, {}, _heldNotice(message)});
    _userStopped = false;
}

void ConnectionController::_onStats(const VpnStatsEvent &event)
{
    if (_state.phase != VpnPhase::on)
        return;
    const auto now = _clock->now();
    if (_lastStatsAt && now - *_lastStatsAt > _timing.statsFlowing)
        _lastGoodProbeAt = now;
    _lastStatsAt = now;

    const Node node = _nodeInUse();
    if (node.id.isEmpty())
        return;
    std::optional<qint64> best;
    for (const UrltestResult &result : event.urltestResults) {
        if (result.delayMs > 0 && (!best || result.delayMs < *best))
            best = result.delayMs;
    }
    if (!best)
        return;
    _lastGoodProbeAt = now;
    _reconnectAttempts = 0;
    _c.nodes->setLivePing(node.id, *best);
}

void ConnectionController::_onAuthChanged()
{
    const bool loggedIn = _c.auth->state().isLoggedIn();
    const bool signedOut = _wasLoggedIn && !loggedIn;
    _wasLoggedIn = loggedIn;
    if (signedOut) {
        _resumeNode.reset();
        _userStopped = true;
        _disconnect(EngineStop::plain, true);
    }
}

void ConnectionController::_startElapsed()
{
    _elapsedTimer.stop();
    if (!_connectedSince)
        _connectedSince = _clock->now();
    _refreshElapsed();
    _elapsedTimer.start();
}

void ConnectionController::_refreshElapsed()
{
    if (_state.phase != VpnPhase::on || !_connectedSince)
        return;
    _publish({VpnPhase::on, duration_cast<milliseconds>(_clock->now() - *_connectedSince),
              std::nullopt});
}

void ConnectionController::_stopElapsed()
{
    _elapsedTimer.stop();
    _connectedSince.reset();
}

void ConnectionController::_onAttemptTimeout()
{
    if (_state.phase != VpnPhase::connecting)
        return;
    // The engine may never answer at all (a start waiting on a system
    // prompt): the attempt ends now, and the stop runs on unwatched.
    const Generation::Token stop = _attempt.next();
    _stopElapsed();
    _stopWatchdog();
    // Not the user's end: with the kill switch on the machine stays held.
    _stopEngine(stop, EngineStop::hold);
    _publish({VpnPhase::off, {}, _heldNotice(connectFailed())});
}

Node ConnectionController::_nodeInUse() const
{
    return _currentNode ? *_currentNode : _c.effectiveNode->state();
}

void ConnectionController::_publish(ConnectionState state)
{
    // Every state while connecting or on names the node in use.
    std::optional<Node> node = state.phase == VpnPhase::off ? std::nullopt : _currentNode;
    if (state == _state && node == _published)
        return;
    _published = std::move(node);
    const bool wasConnecting = _state.phase == VpnPhase::connecting;
    _state = std::move(state);
    // The attempt limit runs exactly while the phase is connecting, from the
    // moment an attempt starts or the engine falls back from on.
    if (_state.phase != VpnPhase::connecting)
        _attemptTimer.stop();
    else if (!wasConnecting)
        _attemptTimer.start();
    emit changed();
}

VpnStatsHolder::VpnStatsHolder(VpnBridge *bridge, QObject *parent)
    : QObject(parent)
{
    connect(bridge, &VpnBridge::statsReceived, this, [this](const VpnStatsEvent &event) {
        _state = event;
        emit changed();
    });
}
