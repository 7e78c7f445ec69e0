#pragma once

#include "models/node.h"
#include "state/async_value.h"
#include "util/clock.h"
#include "util/timing.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class AuthNotifier;
class HttpTransport;

// The node catalogue: the backend's node list with the latencies the client
// measures itself. Builds on creation and whenever the signed-in flag flips
// (signed out: an empty list, nothing fetched). Failures never show: a build
// that fails leaves an empty list, a refresh that fails leaves the list as it
// was. changed is emitted only when the state really changes. The clock
// times both the refresh guard and the latency probes. Never logs.
class NodesNotifier : public QObject {
    Q_OBJECT
public:
    // isConnected tells whether a VPN connection is up (no probing then).
    NodesNotifier(AuthNotifier *auth, QString apiBaseUrl, std::function<bool()> isConnected,
                  Timing timing, const Clock *clock, QObject *parent = nullptr);
    ~NodesNotifier() override;

    const AsyncValue<QList<Node>> &state() const { return _state; }
    // The list, or an empty one while loading or failed.
    QList<Node> nodes() const { return _state.value().value_or(QList<Node>{}); }

    // Fetches again unless the last successful fetch is younger than the
    // refresh guard; never fails, never shows loading.
    QCoro::Task<> refresh();
    // The engine's live latency of the connected node; ms below 1 is ignored.
    void setLivePing(const QString &id, qint64 ms);

signals:
    void changed();

private:
    void _onAuthChanged();
    void _build();
    QCoro::Task<> _load(quint64 generation);
    // The fetched list, or nothing when the fetch failed in any way.
    QCoro::Task<std::optional<QList<Node>>> _tryFetch();
    QCoro::Task<QList<Node>> _fetchWithRefresh();
    QCoro::Task<QList<Node>> _fetchNodes(QString token);
    void _accept(QList<Node> list);
    QCoro::Task<> _measure(QList<Node> list);
    void _setState(AsyncValue<QList<Node>> state);

    AuthNotifier *_auth;
    QString _apiBaseUrl;
    std::function<bool()> _isConnected;
    Timing _timing;
    const Clock *_clock;
    std::unique_ptr<HttpTransport> _transport;
    AsyncValue<QList<Node>> _state = AsyncValue<QList<Node>>::loading();
    bool _loggedIn = false;
    // Moved on by every rebuild and by destruction: a fetch or measurement
    // begun under an older value leaves the state alone.
    quint64 _generation = 0;
    // The last successful fetch; kept across rebuilds.
    std::optional<Clock::TimePoint> _lastFetchAt;
};
