/*
 * Tracks live connections keyed by account and device. open replaces any earlier link with a fresh
 * credential and a start time. close books the elapsed seconds with zero bytes into the ledger,
 * withdraws the credential and drops the entry.
 */
#include "connections.h"

#include "usage_ledger.h"

#include <QDateTime>

NodeCredential Connections::open(const Session &session)
{
    // Closing first books the old link's time and withdraws its credential, so a device never
    // holds two.
    close(session);
    const NodeCredential credential = _credentials.issue(session);
    _links.insert({session.accountId, session.deviceUuid},
                  {QDateTime::currentSecsSinceEpoch(), credential.name});
    return credential;
}

void Connections::close(const Session &session)
{
    const auto it = _links.constFind({session.accountId, session.deviceUuid});
    if (it == _links.constEnd())
        return;
    // Booked first: when that fails, the connection stays as it was.
    _ledger.add(session.accountId, session.deviceUuid, it->since,
                QDateTime::currentSecsSinceEpoch(), 0, 0);
    _credentials.withdraw(it->credential);
    _links.erase(it);
}

void Connections::closeDevice(const QString &deviceUuid)
{
    // Keys are copied first because close erases entries during the loop.
    const QList<Key> keys = _links.keys();
    for (const Key &key : keys)
        if (key.second == deviceUuid)
            close({key.first, key.second});
}

bool Connections::online(const Session &session) const
{
    return _links.contains({session.accountId, session.deviceUuid});
}
