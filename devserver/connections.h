#pragma once

#include "sessions.h"

#include <QHash>
#include <QPair>
#include <QString>

class NodeCatalogue;
class UsageLedger;

// Which device is connected to which node right now. Held in memory: a
// restart drops every tunnel anyway. Closing a connection books its time
// and the bytes its node echoed meanwhile into the usage ledger.
class Connections {
public:
    Connections(UsageLedger &ledger, NodeCatalogue &catalogue)
        : _ledger(ledger)
        , _catalogue(catalogue)
    {
    }

    // Connects the device to the node, closing any earlier connection.
    void open(const Session &session, const QString &nodeId);
    void close(const Session &session);
    void closeDevice(const QString &deviceUuid);
    bool online(const Session &session) const;

private:
    using Key = QPair<qint64, QString>;
    struct Link {
        QString nodeId;
        qint64 since = 0;
        qint64 bytesMark = 0;
    };

    qint64 _bytesOf(const QString &nodeId) const;

    UsageLedger &_ledger;
    NodeCatalogue &_catalogue;
    QHash<Key, Link> _links;
};
