#include "services/latency_probe.h"

#include "platform/tcp_connect.h"

#include <QTcpSocket>
#include <optional>
#include <vector>

namespace {

constexpr int attempts = 2;

// Connects once and yields the time to the established connection, or
// nothing on a failure or when the limit passed first.
QCoro::Task<std::optional<qint64>> timeConnect(QString host, quint16 port, ProbeSetup setup)
{
    QTcpSocket socket;
    const Clock::TimePoint started = setup.clock->now();
    if (!co_await connectWithin(&socket, host, port, setup.attemptLimit))
        co_return std::nullopt;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(setup.clock->now() - started);
    socket.abort();
    co_return elapsed.count();
}

} // namespace

QCoro::Task<qint64> probeLatency(QString host, qint64 port, ProbeSetup setup)
{
    if (host.isEmpty() || port < 1 || port > 65535)
        co_return 0;
    qint64 best = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const auto elapsed = co_await timeConnect(host, quint16(port), setup);
        // On loopback a connect can take under a millisecond: not a measurement.
        if (elapsed && *elapsed > 0 && (best == 0 || *elapsed < best))
            best = *elapsed;
    }
    co_return best;
}

QCoro::Task<QHash<QString, qint64>> probeAll(QList<ProbeTarget> targets, ProbeSetup setup)
{
    // Tasks start at once; awaiting them in order only collects the results.
    std::vector<QCoro::Task<qint64>> probes;
    probes.reserve(size_t(targets.size()));
    for (const ProbeTarget &target : targets)
        probes.push_back(probeLatency(target.host, target.port, setup));
    QHash<QString, qint64> results;
    for (qsizetype i = 0; i < targets.size(); ++i)
        results.insert(targets[i].uuid, co_await probes[size_t(i)]);
    co_return results;
}
