/*
 * Carries measured latencies between catalogue lists by node id. Both public functions go through
 * withKnownLatencies, which looks each node's id up in a table and substitutes the latency only
 * when it is 1 or more.
 */
#include "models/node_list.h"

namespace {

QList<Node> withKnownLatencies(const QList<Node> &list, const QHash<QString, qint64> &latencies)
{
    QList<Node> out;
    out.reserve(list.size());
    for (const Node &node : list) {
        // A missing id reads as 0, so that node keeps its own pingMs.
        const qint64 latency = latencies.value(node.id, 0);
        out.append(latency >= 1 ? node.copyWith(latency) : node);
    }
    return out;
}

} // namespace

QList<Node> mergePings(const std::optional<QList<Node>> &current, const QList<Node> &fresh)
{
    if (!current)
        return fresh;
    // QHash::insert overwrites, so for a repeated id the later node's latency stays; e.g. current
    // A at 37 and fresh A at 0 yields A at 37.
    QHash<QString, qint64> known;
    for (const Node &node : *current)
        known.insert(node.id, node.pingMs);
    return withKnownLatencies(fresh, known);
}

QList<Node> applyLatencies(const QList<Node> &list, const QHash<QString, qint64> &results)
{
    return withKnownLatencies(list, results);
}
