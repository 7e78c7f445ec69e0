#pragma once

#include "accounts.h"
#include "connections.h"
#include "devices.h"
#include "node_credentials.h"
#include "releases.h"
#include "server_options.h"
#include "sessions.h"
#include "signup_codes.h"
#include "usage_collector.h"
#include "usage_ledger.h"
#include "web_tickets.h"

class Database;
class NodeCatalogue;

// Everything the routes share, built once at start-up.
struct Backend {
    Backend(const ServerOptions &serverOptions, Database &db, NodeCatalogue &nodeCatalogue)
        : options(serverOptions)
        , accounts(db)
        , sessions(db, serverOptions.accessTtlSeconds)
        , devices(db)
        , usage(db)
        , catalogue(nodeCatalogue)
        , connections(usage, credentials)
        , collector(nodeCatalogue, credentials, usage)
        , releases(db)
    {
    }

    const ServerOptions &options;
    SignupCodes codes;
    Accounts accounts;
    Sessions sessions;
    Devices devices;
    UsageLedger usage;
    NodeCatalogue &catalogue;
    NodeCredentials credentials;
    Connections connections;
    UsageCollector collector;
    Releases releases;
    WebTickets tickets;
    // Where the API server listens, once it does.
    quint16 apiPort = 0;
};
