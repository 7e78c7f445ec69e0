#pragma once

#include "node_catalogue.h"

class NodeCredentials;

// Chooses what serves the nodes: the engine (v2ray from PATH, with the
// certificate kept in dataDir) when it is installed, otherwise echo
// listeners, which latency probes can measure but which carry no tunnel.
// Says on the console which, and why.
NodeCatalogue::Servers nodeServers(const QString &dataDir, NodeCredentials &credentials);
