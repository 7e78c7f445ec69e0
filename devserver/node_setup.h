#pragma once

#include "node_catalogue.h"

class NodeCredentials;

struct ServerOptions;

// Chooses what serves the nodes: the engine (v2ray from PATH, with the
// certificate kept in the data folder) when it is installed and echo
// listeners were not asked for, otherwise echo listeners, which latency
// probes can measure but which carry no tunnel. Says on the console which,
// and why.
NodeCatalogue::Servers nodeServers(const ServerOptions &options, NodeCredentials &credentials);
