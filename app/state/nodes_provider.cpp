#include "state/nodes_provider.h"

#include "models/node_list.h"
#include "services/http_transport.h"
#include "services/latency_probe.h"
#include "state/auth_provider.h"

#include <QPointer>
#include <stdexcept>

namespace {

// The backend refused the access token; answered by one renewal and one retry.
class NodesUnauthorized : public std::runtime_error {
public:
    NodesUnauthorized()
        : std::runtime_error("nodes fetch unauthorized")
    {
    }
};

// The holder went away while a fetch was waiting.
class NodesClosed : public std::runtime_error {
public:
    NodesClosed()
        : std::runtime_error("the catalogue was closed")
    {
    }
};

using NodesValue = AsyncValue<QList<Node>>;

} // namespace

NodesNotifier::NodesNotifier(AuthNotifier *auth, QString apiBaseUrl,
                             std::function<bool()> isConnected, Timing timing, const Clock *clock,
                             QObject *parent)
    : QObject(parent)
    , _auth(auth)
    , _apiBaseUrl(std::move(apiBaseUrl))
    , _isConnected(std::move(isConnected))
    , _timing(timing)
    , _clock(clock)
    , _transport(std::make_unique<HttpTransport>())
    , _loggedIn(auth->state().isLoggedIn())
{
    connect(auth, &AuthNotifier::changed, this, &NodesNotifier::_onAuthChanged);
    _build();
}

NodesNotifier::~NodesNotifier()
{
    // Aborted fetches wake up only on a later turn of the event loop, so the
    // transport stays until then to let them unwind; any work that wakes up
    // sooner finds itself stale.
    ++_generation;
    _transport->dispose();
    _transport.release()->deleteLater();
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
    ++_generation;
    if (!_loggedIn) {
        _setState(NodesValue::data({}));
        return;
    }
    _load(_generation);
}

QCoro::Task<> NodesNotifier::_load(quint64 generation)
{
    QPointer<NodesNotifier> self(this);
    std::optional<QList<Node>> fetched = co_await _tryFetch();
    if (!self || self->_generation != generation)
        co_return;
    if (fetched)
        self->_accept(std::move(*fetched));
    else
        self->_setState(NodesValue::data({}));
}

QCoro::Task<> NodesNotifier::refresh()
{
    if (!_auth->state().isLoggedIn()) {
        _setState(NodesValue::data({}));
        co_return;
    }
    if (_lastFetchAt && _clock->now() - *_lastFetchAt < _timing.nodesRefreshGuard)
        co_return;
    const quint64 generation = _generation;
    QPointer<NodesNotifier> self(this);
    std::optional<QList<Node>> fetched = co_await _tryFetch();
    // A failed refresh keeps what is shown.
    if (!fetched || !self || self->_generation != generation)
        co_return;
    self->_accept(mergePings(self->_state.value(), *fetched));
}

QCoro::Task<std::optional<QList<Node>>> NodesNotifier::_tryFetch()
{
    try {
        co_return co_await _fetchWithRefresh();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<Node>> NodesNotifier::_fetchWithRefresh()
{
    QPointer<NodesNotifier> self(this);
    try {
        co_return co_await _fetchNodes(_auth->state().accessToken.value_or(QString()));
    } catch (const NodesUnauthorized &) {
        // Renewed below: a handler cannot wait.
    }
    if (!self)
        throw NodesClosed();
    const bool renewed = co_await self->_auth->refresh();
    if (!self)
        throw NodesClosed();
    if (!renewed)
        throw NodesUnauthorized();
    co_return co_await self->_fetchNodes(self->_auth->state().accessToken.value_or(QString()));
}

QCoro::Task<QList<Node>> NodesNotifier::_fetchNodes(QString token)
{
    const HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()}};
    const HttpResponse response =
        co_await _transport->send("GET", QUrl(_apiBaseUrl + QStringLiteral("/v1/nodes")), headers,
                                  std::nullopt, _timing.nodesFetch);
    if (response.status == 401)
        throw NodesUnauthorized();
    if (response.status != 200)
        throw std::runtime_error("nodes fetch " + std::to_string(response.status));
    co_return Node::listFromReply(response.body);
}

void NodesNotifier::_accept(QList<Node> list)
{
    _lastFetchAt = _clock->now();
    _setState(NodesValue::data(list));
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
    const quint64 generation = _generation;
    QPointer<NodesNotifier> self(this);
    const QHash<QString, qint64> results =
        co_await probeAll(std::move(targets), {_timing.probeAttempt, _clock});
    if (!self || self->_generation != generation)
        co_return;
    // A newer fetch may have replaced the list meanwhile: the figures go onto
    // the list shown now, and an unmeasured node keeps what it had.
    self->_setState(NodesValue::data(applyLatencies(self->nodes(), results)));
}

void NodesNotifier::setLivePing(const QString &id, qint64 ms)
{
    if (!_state.value())
        return;
    // Ignores ms below 1; an unchanged list notifies nobody.
    _setState(NodesValue::data(applyLatencies(*_state.value(), {{id, ms}})));
}

void NodesNotifier::_setState(AsyncValue<QList<Node>> state)
{
    if (state == _state)
        return;
    _state = std::move(state);
    emit changed();
}
