// The health watchdog of ConnectionController: judging the node, and the
// reconnect, failover or notice that follows.

#include "bridge/log.h"
#include "l10n/app_text.h"
#include "models/node_selection.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "util/printable.h"

#include <algorithm>

using namespace std::chrono;

namespace {

// A latency of 0 or below ranks behind every measured one.
constexpr qint64 unknownLatencyRank = qint64(1) << 30;

} // namespace

void ConnectionController::_startWatchdog()
{
    // A first check runs right away.
    _watchdogTimer.start();
    _checkHealth();
}

void ConnectionController::_stopWatchdog()
{
    _watchdogTimer.stop();
    // Cleared here because a check that resumes after this stop returns without clearing it.
    _healthCheckRunning = false;
    // A check suspended in the refresh sees the changed generation when it resumes and returns
    // without acting.
    _watchdogRun.next();
}

QCoro::Task<> ConnectionController::_checkHealth()
{
    // One check at a time, and only while on.
    if (_healthCheckRunning || _state.phase != VpnPhase::on)
        co_return;
    const Node node = _nodeInUse();
    if (node.id.isEmpty())
        co_return;

    QPointer<ConnectionController> self(this);
    const Generation::Token run = _watchdogRun.current();
    _healthCheckRunning = true;
    bool markedDown = false;
    // A failed refresh counts as not marked down, so a backend error alone never ends the
    // connection.
    try {
        co_await _c.nodes->refresh();
        if (!self)
            co_return;
        const QList<Node> nodes = _c.nodes->nodes();
        const auto found = std::find_if(nodes.cbegin(), nodes.cend(),
                                        [&](const Node &n) { return n.id == node.id; });
        markedDown = found != nodes.cend() && found->isDown();
    } catch (...) {
        markedDown = false;
    }
    // An overtaken check leaves the flag alone: the stop already cleared it, and a newer run may
    // have set it again.
    if (!self || !_watchdogRun.isCurrent(run))
        co_return;
    _healthCheckRunning = false;
    if (_state.phase != VpnPhase::on)
        co_return;

    // Without a network every node looks dead; the reconnect waits for it instead.
    if (!_networkReachable())
        co_return;
    if (markedDown) {
        logLine(QStringLiteral("Watchdog"),
                QStringLiteral("server marked node %1 down → unhealthy").arg(node.region));
    } else {
        const auto now = _clock->now();
        // Unhealthy only when stats still arrived within statsFlowing but the last good probe is
        // older than staleProbes. Say statsFlowing 10 s and staleProbes 60 s: stats 3 s ago with a
        // probe 90 s ago fails the node; no stats yet, stats 12 s ago, or a probe 40 s ago returns
        // healthy.
        if (!_lastStatsAt || now - *_lastStatsAt >= _timing.statsFlowing || !_lastGoodProbeAt ||
            now - *_lastGoodProbeAt <= _timing.staleProbes)
            co_return;
        logLine(QStringLiteral("Watchdog"),
                QStringLiteral("urltest stale %1s → upstream dead → unhealthy")
                    .arg(duration_cast<seconds>(now - *_lastGoodProbeAt).count()));
    }
    // Stopped first, so no further check runs during the reconnect or failover.
    _stopWatchdog();
    co_await _onNodeUnhealthy();
}

QCoro::Task<> ConnectionController::_onNodeUnhealthy()
{
    QPointer<ConnectionController> self(this);
    const Node node = _nodeInUse();
    std::optional<QString> alternative;
    // Failover only under smart select; otherwise the current node is retried.
    if (_c.selectedNode->state() == smartSelectCode)
        alternative = _pickAlternativeCode(node.region);

    if (!alternative) {
        const bool reconnecting = co_await _tryAutoReconnectCurrent();
        // With the reconnect budget spent, the notice is set before the holding stop ends the
        // connection.
        if (self && !reconnecting) {
            _pendingNotice = TextPair::of(&AppText::nodeUnhealthyError);
            co_await _disconnect(EngineStop::hold);
        }
        co_return;
    }

    // Selected before the stop, so the connect below, given no target, uses the effective node
    // after this selection.
    _c.selectedNode->select(*alternative);
    const bool current = co_await _disconnect(EngineStop::hold);
    // A newer attempt overtook the stop; it is left to finish.
    if (!self || !current)
        co_return;
    co_await _connect();
    // Only while connecting or on, so an attempt that ended off keeps its own message.
    if (self && _state.phase != VpnPhase::off)
        _publish({_state.phase, {}, TextPair::of(&AppText::nodeUnhealthySwitched)});
}

std::optional<QString> ConnectionController::_pickAlternativeCode(const QString &region) const
{
    QList<Node> candidates;
    const QList<Node> nodes = _c.nodes->nodes();
    std::copy_if(nodes.cbegin(), nodes.cend(), std::back_inserter(candidates), [&](const Node &n) {
        // Nodes in the failing node's region are all left out, not just the failing node.
        return n.status == QLatin1String("up") && !n.id.isEmpty() && n.region != region;
    });
    if (candidates.isEmpty())
        return std::nullopt;
    // Pings of 0 or below rank as 2^30, behind every measured one; min_element keeps the first of
    // equal ranks. Pings 0, 80 and 45 pick 45; all 0 picks the first in catalogue order.
    const auto rank = [](const Node &n) { return n.pingMs > 0 ? n.pingMs : unknownLatencyRank; };
    const auto best =
        std::min_element(candidates.cbegin(), candidates.cend(),
                         [&](const Node &a, const Node &b) { return rank(a) < rank(b); });
    return best->region;
}

QCoro::Task<bool> ConnectionController::_tryAutoReconnectCurrent()
{
    // With maxAutoReconnects 3, the fourth call returns false and the caller ends the connection;
    // _resumeWhenPossible resets the count.
    if (_reconnectAttempts >= _timing.maxAutoReconnects)
        co_return false;
    ++_reconnectAttempts;
    QPointer<ConnectionController> self(this);
    // The same node, even when smart select would now pick a faster one.
    const Node node = _nodeInUse();
    logLine(QStringLiteral("Watchdog"),
            QStringLiteral("auto-reconnect current node %1 (attempt %2/%3)")
                .arg(node.region)
                .arg(_reconnectAttempts)
                .arg(_timing.maxAutoReconnects));
    const bool current = co_await _disconnect(EngineStop::hold);
    // True even when overtaken, so the caller posts no notice over the newer attempt.
    if (!self || !current)
        co_return true;
    co_await _connect(node);
    if (self && _state.phase != VpnPhase::off)
        _publish({_state.phase, {}, TextPair::of(&AppText::nodeReconnecting)});
    co_return true;
}

QCoro::Task<> ConnectionController::_handleUnexpectedOff()
{
    // A drop without a network waits for it instead, spending none of the reconnect budget.
    if (!_networkReachable()) {
        logLine(QStringLiteral("Network"),
                QStringLiteral("unreachable → %1 follows when it returns")
                    .arg(printable(_nodeInUse().region)));
        co_await _suspend();
        co_return;
    }
    QPointer<ConnectionController> self(this);
    const bool reconnecting = co_await _tryAutoReconnectCurrent();
    if (self && !reconnecting) {
        _pendingNotice = TextPair::of(&AppText::nodeUnhealthyError);
        co_await _disconnect(EngineStop::hold);
    }
}
