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
    Backend(const ServerOptions &serverOptions, Database &database, NodeCatalogue &nodeCatalogue)
        : options(serverOptions)
        , db(database)
        , accounts(database)
        , sessions(database, serverOptions.accessTtlSeconds)
        , devices(database)
        , usage(database)
        , catalogue(nodeCatalogue)
        , connections(usage, credentials)
        , collector(nodeCatalogue, credentials, usage)
        , releases(database)
    {
    }

    const ServerOptions &options;
    // Requests that wait put their writes in one transaction of their own.
    Database &db;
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
