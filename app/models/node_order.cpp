/*
 * Orders a chosen set of catalogue positions for display. Each row is reduced once to a key of
 * favourite flag, latency and row; the keys are sorted as tuples and the rows are read back out in
 * key order.
 */
#include "models/node_order.h"

#include <algorithm>
#include <limits>

QList<int> orderedRows(const QList<Node> &nodes, const QList<int> &rows,
                       const QSet<QString> &favourites, NodeSort sort)
{
    // One key per row, computed once: a comparison of two nodes reads no hash.
    struct Keyed {
        // False for favourites, so they sort ahead of every other node.
        bool other;
        qint64 latency;
        int row;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (int row : rows) {
        const Node &node = nodes.at(row);
        // Catalogue sort gives every node 0, so the row decides; latency sort puts unmeasured
        // nodes at the largest qint64, after every measured one.
        const qint64 latency = sort == NodeSort::catalogue ? 0
                               : node.hasLatency()         ? node.pingMs
                                                           : std::numeric_limits<qint64>::max();
        keyed.append({!favourites.contains(node.id), latency, row});
    }
    // The row as last key makes every key distinct, so std::sort, though not stable, gives one
    // fixed order; e.g. rows 0, 1, 2 with pings 50, 0, 20 sort by latency to 2, 0, 1.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::tie(a.other, a.latency, a.row) < std::tie(b.other, b.latency, b.row);
    });
    QList<int> ordered;
    ordered.reserve(keyed.size());
    for (const Keyed &k : keyed)
        ordered.append(k.row);
    return ordered;
}
