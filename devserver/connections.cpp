#include "connections.h"

#include "node_catalogue.h"
#include "node_listener.h"
#include "usage_ledger.h"

#include <QDateTime>

void Connections::open(const Session &session, const QString &nodeId)
{
    close(session);
    _links.insert({session.accountId, session.deviceUuid},
                  {nodeId, QDateTime::currentSecsSinceEpoch(), _bytesOf(nodeId)});
}

void Connections::close(const Session &session)
{
    const auto it = _links.constFind({session.accountId, session.deviceUuid});
    if (it == _links.constEnd())
        return;
    const qint64 bytes = std::max<qint64>(0, _bytesOf(it->nodeId) - it->bytesMark);
    _ledger.add(session.accountId, session.deviceUuid, it->since,
                QDateTime::currentSecsSinceEpoch(), bytes, bytes);
    _links.erase(it);
}

void Connections::closeDevice(const QString &deviceUuid)
{
    const QList<Key> keys = _links.keys();
    for (const Key &key : keys)
        if (key.second == deviceUuid)
            close({key.first, key.second});
}

bool Connections::online(const Session &session) const
{
    return _links.contains({session.accountId, session.deviceUuid});
}

qint64 Connections::_bytesOf(const QString &nodeId) const
{
    CatalogueNode *node = _catalogue.find(nodeId);
    return node ? node->listener->bytesEchoed() : 0;
}
