#pragma once

#include "node_credentials.h"
#include "sessions.h"

#include <QHash>
#include <QPair>
#include <QString>

class UsageLedger;

// Which devices are connected right now, and the credential each was given
// for the nodes. Held in memory: a restart drops every tunnel
// anyway. Closing a connection withdraws its credential from the nodes and
// books its connected time into the usage ledger; the bytes are booked as
// the nodes count them (UsageCollector).
class Connections {
public:
    Connections(UsageLedger &ledger, NodeCredentials &credentials)
        : _ledger(ledger)
        , _credentials(credentials)
    {
    }

    // Connects the device, closing any earlier connection, and yields its
    // new credential.
    NodeCredential open(const Session &session);
    void close(const Session &session);
    void closeDevice(const QString &deviceUuid);
    bool online(const Session &session) const;

private:
    using Key = QPair<qint64, QString>;
    struct Link {
        qint64 since = 0;
        QString credential;
    };

    UsageLedger &_ledger;
    NodeCredentials &_credentials;
    QHash<Key, Link> _links;
};
