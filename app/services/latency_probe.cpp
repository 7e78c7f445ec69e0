#include "services/latency_probe.h"

#include "platform/open_file_limit.h"
#include "platform/tcp_connect.h"
#include "util/turn_pacer.h"

#include <QTcpSocket>
#include <algorithm>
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

// Connections a probeAll opens in one turn of the event loop at most: a
// full window started at once (or freed at once, when its attempts time out
// together) would hold up a frame for tens of milliseconds.
constexpr int startsPerTurn = 32;

// The targets of one probeAll, taken in order by its workers.
struct ProbeQueue {
    const QList<ProbeTarget> &targets;
    ProbeSetup setup;
    qsizetype next = 0;
    std::vector<qint64> latencies;
    TurnPacer pacer{startsPerTurn};
};

// One slot of the window: probes the next waiting target until none is left.
QCoro::Task<> drain(ProbeQueue &queue)
{
    while (queue.next < queue.targets.size()) {
        co_await queue.pacer.admit();
        if (queue.next >= queue.targets.size())
            break;
        const qsizetype index = queue.next++;
        const ProbeTarget &target = queue.targets[index];
        queue.latencies[size_t(index)] =
            co_await probeLatency(target.host, target.port, queue.setup);
    }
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

int defaultProbeWindow()
{
    const qint64 limit = openFileLimit();
    if (limit < 0)
        return 512;
    return int(std::clamp<qint64>(limit / 4, 8, 512));
}

QCoro::Task<QHash<QString, qint64>> probeAll(QList<ProbeTarget> targets, ProbeSetup setup)
{
    ProbeQueue queue{targets, setup, 0, std::vector<qint64>(size_t(targets.size()))};
    std::vector<QCoro::Task<>> workers;
    const qsizetype count = std::min<qsizetype>(std::max(setup.window, 1), targets.size());
    workers.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(drain(queue));
    for (QCoro::Task<> &worker : workers)
        co_await worker;
    QHash<QString, qint64> results;
    for (qsizetype i = 0; i < targets.size(); ++i)
        results.insert(targets[i].uuid, queue.latencies[size_t(i)]);
    co_return results;
}
