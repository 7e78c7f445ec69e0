// Sleep and the network for ConnectionController: a connection that either
// ended comes back to the same node once the system is awake and has a
// network again.

#include "bridge/log.h"
#include "l10n/app_text.h"
#include "platform/network_reachability.h"
#include "platform/sleep_monitor.h"
#include "state/connection_provider.h"
#include "util/printable.h"

namespace {

QString phaseName(VpnPhase phase)
{
    return phase == VpnPhase::on ? QStringLiteral("on") : QStringLiteral("connecting");
}

} // namespace

QCoro::Task<> ConnectionController::_onGoingToSleep()
{
    _asleep = true;
    if (_state.phase == VpnPhase::off) {
        logLine(QStringLiteral("Power"), QStringLiteral("going to sleep"));
        co_return;
    }
    logLine(QStringLiteral("Power"),
            QStringLiteral("going to sleep while %1 → stopping, %2 follows on waking")
                .arg(phaseName(_state.phase), printable(_nodeInUse().region)));
    // The system sleeps once the engine has stopped and, as after a stop of
    // the user's, the backend has heard that the device left the node.
    const SleepMonitor::Hold hold = _c.sleep->holdSleep();
    QCoro::Task<> left = _backendDisconnect();
    co_await _suspend();
    co_await left;
}

void ConnectionController::_onWokeUp()
{
    _asleep = false;
    logLine(QStringLiteral("Power"), QStringLiteral("woke up"));
    _resumeWhenPossible();
}

void ConnectionController::_onReachableChanged(bool reachable)
{
    if (reachable || _asleep || _state.phase == VpnPhase::off) {
        logLine(QStringLiteral("Network"),
                reachable ? QStringLiteral("reachable") : QStringLiteral("unreachable"));
        _resumeWhenPossible();
        return;
    }
    logLine(QStringLiteral("Network"),
            QStringLiteral("unreachable while %1 → stopping, %2 follows when it returns")
                .arg(phaseName(_state.phase), printable(_nodeInUse().region)));
    _suspend();
}

QCoro::Task<> ConnectionController::_suspend()
{
    QPointer<ConnectionController> self(this);
    _resumeNode = _nodeInUse();
    const bool current = co_await _disconnect(EngineStop::hold);
    if (self && current)
        _resumeWhenPossible();
}

void ConnectionController::_resumeWhenPossible()
{
    // While the phase is not off, the stop for sleep or the network still
    // runs and looks again when it ends.
    if (!_resumeNode || _asleep || _state.phase != VpnPhase::off)
        return;
    if (!_networkReachable()) {
        _publish({VpnPhase::off, {}, TextPair::of(&AppText::noNetwork)});
        return;
    }
    const Node node = *_resumeNode;
    _resumeNode.reset();
    // Drops while the network was gone say nothing about the node.
    _reconnectAttempts = 0;
    logLine(QStringLiteral("Connect"),
            QStringLiteral("reconnect to %1 after sleep or a network loss")
                .arg(printable(node.region)));
    _connect(node);
}

bool ConnectionController::_networkReachable() const
{
    return !_c.network || _c.network->reachable();
}
