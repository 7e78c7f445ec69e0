#pragma once

#include "models/node.h"

// The selected node code that leaves the choice to the client: the node with
// the lowest latency. Any other code is a node's region.
inline const QString smartSelectCode = QStringLiteral("AUTO");

// Stands for "no node yet" while the catalogue is empty; its empty id keeps
// it from ever being connected.
Node placeholderNode();

// The node a connection would use now. Empty list: the placeholder. "AUTO":
// the lowest latency (unknown counts as 2^30; ties go to the earlier node;
// down nodes take part). Else the first node whose region equals the code
// exactly, or the first node when none does.
Node effectiveNode(const QList<Node> &nodes, const QString &selectedCode);
