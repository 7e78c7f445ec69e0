#include "state/nodes_provider.h"

#include "models/node_list.h"
#include "services/latency_probe.h"
#include "state/auth_provider.h"
#include "util/turn_pacer.h"

#include <QPointer>

namespace {

using NodesValue = AsyncValue<QList<Node>>;

} // namespace

NodesNotifier::NodesNotifier(AuthNotifier *auth, QString apiBaseUrl,
                             std::function<bool()> isConnected, Timing timing, const Clock *clock,
                             QObject *parent)
    : AsyncHolder(parent)
    , _auth(auth)
    , _api(std::move(apiBaseUrl), auth->bearerAuth(), timing.nodesFetch, this)
    , _isConnected(std::move(isConnected))
    , _timing(timing)
    , _clock(clock)
    , _loggedIn(auth->state().isLoggedIn())
{
    connect(auth, &AuthNotifier::changed, this, &NodesNotifier::_onAuthChanged);
    _build();
}

void NodesNotifier::_onAuthChanged()
{
    // A renewed token keeps the user signed in: only a flip of the flag rebuilds.
    const bool loggedIn = _auth->state().isLoggedIn();
    if (loggedIn == _loggedIn)
        return;
    _loggedIn = loggedIn;
    _build();
}

void NodesNotifier::_build()
{
    ++_builds;
    if (!_loggedIn) {
        _setFetchFailed(false);
        _publish(NodesValue::data({}));
        return;
    }
    _fill(_builds);
}

QCoro::Task<> NodesNotifier::_fill(quint64 build)
{
    QPointer<NodesNotifier> self(this);
    std::optional<QList<Node>> fetched = co_await _tryFetch();
    if (!self || self->_builds != build)
        co_return;
    self->_setFetchFailed(!fetched);
    if (fetched)
        self->_accept(std::move(*fetched));
    else
        self->_publish(NodesValue::data({}));
}

void NodesNotifier::_setFetchFailed(bool failed)
{
    if (failed == _fetchFailed)
        return;
    _fetchFailed = failed;
    emit fetchFailedChanged();
}

QCoro::Task<> NodesNotifier::refresh()
{
    if (!_auth->state().isLoggedIn()) {
        _publish(NodesValue::data({}));
        co_return;
    }
    if (_lastFetchAt && _clock->now() - *_lastFetchAt < _timing.nodesRefreshGuard)
        co_return;
    const quint64 build = _builds;
    QPointer<NodesNotifier> self(this);
    std::optional<QList<Node>> fetched = co_await _tryFetch();
    if (!self || self->_builds != build)
        co_return;
    self->_setFetchFailed(!fetched);
    // A failed refresh keeps what is shown.
    if (!fetched)
        co_return;
    // Merged and shown in a turn of the event loop after the parsing, so
    // that neither holds up a frame of a page being scrolled.
    co_await nextTurn();
    if (!self || self->_builds != build)
        co_return;
    self->_accept(mergePings(self->state().value(), *fetched));
}

QCoro::Task<std::optional<QList<Node>>> NodesNotifier::_tryFetch()
{
    try {
        co_return co_await _api.fetchNodes();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

void NodesNotifier::_accept(QList<Node> list)
{
    _lastFetchAt = _clock->now();
    _publish(NodesValue::data(list));
    _measure(std::move(list));
}

QCoro::Task<> NodesNotifier::_measure(QList<Node> list)
{
    if (list.isEmpty() || _isConnected())
        co_return;
    QList<ProbeTarget> targets;
    targets.reserve(list.size());
    for (const Node &node : list)
        targets.append({node.host, node.port, node.id});
    const quint64 build = _builds;
    QPointer<NodesNotifier> self(this);
    ProbeSetup setup;
    setup.attemptLimit = _timing.probeAttempt;
    setup.clock = _clock;
    const QHash<QString, qint64> results = co_await probeAll(std::move(targets), setup);
    if (!self || self->_builds != build)
        co_return;
    // A newer fetch may have replaced the list meanwhile: the figures go onto
    // the list shown now, and an unmeasured node keeps what it had.
    self->_publish(NodesValue::data(applyLatencies(self->nodes(), results)));
}

void NodesNotifier::setLivePing(const QString &id, qint64 ms)
{
    if (!state().value())
        return;
    // Ignores ms below 1; an unchanged list notifies nobody.
    _publish(NodesValue::data(applyLatencies(*state().value(), {{id, ms}})));
}

void NodesNotifier::_publish(AsyncValue<QList<Node>> state)
{
    if (state == this->state())
        return;
    _setState(std::move(state));
}
