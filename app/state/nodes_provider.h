#pragma once

#include "models/node.h"
#include "services/nodes_api.h"
#include "state/async_holder.h"
#include "util/clock.h"
#include "util/timing.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class AuthNotifier;

// The node catalogue: the backend's node list with the latencies the client
// measures itself. Builds on creation and whenever the signed-in flag flips
// (signed out: an empty list, nothing fetched). Failures never show: a build
// that fails leaves an empty list, a refresh that fails leaves the list as it
// was. Loading only until the first build ends; changed is emitted only when
// the state really changes. Owns its NodesApi, whose 401 renews the tokens
// through the AuthNotifier. The clock times both the refresh guard and the
// latency probes. Never logs.
class NodesNotifier : public AsyncHolder<QList<Node>> {
    Q_OBJECT
public:
    // isConnected tells whether a VPN connection is up (no probing then).
    NodesNotifier(AuthNotifier *auth, QString apiBaseUrl, std::function<bool()> isConnected,
                  Timing timing, const Clock *clock, QObject *parent = nullptr);

    // The list, or an empty one while loading or failed.
    QList<Node> nodes() const { return state().value().value_or(QList<Node>{}); }

    // Fetches again unless the last successful fetch is younger than the
    // refresh guard; never fails, never shows loading.
    QCoro::Task<> refresh();
    // The engine's live latency of the connected node; ms below 1 is ignored.
    void setLivePing(const QString &id, qint64 ms);
    // Whether the last fetch, at a build or a refresh, failed. The list never
    // shows it; a page may, when it has nothing else to show.
    bool fetchFailed() const { return _fetchFailed; }

signals:
    void fetchFailedChanged();

private:
    void _onAuthChanged();
    void _build();
    QCoro::Task<> _fill(quint64 build);
    // The fetched list, or nothing when the fetch failed in any way.
    QCoro::Task<std::optional<QList<Node>>> _tryFetch();
    void _accept(QList<Node> list);
    QCoro::Task<> _measure(QList<Node> list);
    void _publish(AsyncValue<QList<Node>> state);
    void _setFetchFailed(bool failed);

    AuthNotifier *_auth;
    NodesApi _api;
    std::function<bool()> _isConnected;
    Timing _timing;
    const Clock *_clock;
    bool _loggedIn = false;
    // Moved on by every rebuild: a fetch or measurement begun under an older
    // value leaves the state alone.
    quint64 _builds = 0;
    // The last successful fetch; kept across rebuilds.
    std::optional<Clock::TimePoint> _lastFetchAt;
    bool _fetchFailed = false;
};
