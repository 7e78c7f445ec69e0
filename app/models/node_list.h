#pragma once

#include "models/node.h"

#include <QHash>
#include <optional>

// Pure steps over catalogue lists that carry latencies from one list to the
// next. A latency below 1 is unknown and never replaces a known one.

// fresh, with each node whose id had a known latency in current (the list
// shown now, if any) carrying that latency; for a repeated id in current the
// later node counts.
QList<Node> mergePings(const std::optional<QList<Node>> &current, const QList<Node> &fresh);

// list, with each node whose id has a measured latency of 1 or more in
// results carrying it; every other node keeps the latency it had.
QList<Node> applyLatencies(const QList<Node> &list, const QHash<QString, qint64> &results);
