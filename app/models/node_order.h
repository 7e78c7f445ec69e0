#pragma once

#include "models/node.h"

#include <QList>
#include <QSet>
#include <QString>

// How the nodes page orders the catalogue: as the backend lists it, or the
// lowest latency first with the unmeasured nodes last.
enum class NodeSort { catalogue, latency };

// The positions of nodes in the order the nodes page shows them: the
// favourites (by node id) as a group at the top, then the others, each group
// sorted by sort. Equal keys keep catalogue order, so the order is stable
// while nothing changes. rows picks the nodes to order (positions in nodes).
QList<int> orderedRows(const QList<Node> &nodes, const QList<int> &rows,
                       const QSet<QString> &favourites, NodeSort sort);
