/*
 * Issues, withdraws and looks up node credentials. issue records a fresh name and random id as
 * valid and remembers the owner. withdraw drops only the validity, so owner still answers for
 * withdrawn names.
 */
#include "node_credentials.h"

#include <QUuid>

NodeCredential NodeCredentials::issue(const Session &owner)
{
    // The name only has to be unique; it tells nothing of the device.
    const NodeCredential credential{QStringLiteral("device-%1").arg(++_issued),
                                    QUuid::createUuid().toString(QUuid::WithoutBraces)};
    _valid.insert(credential.name, credential.id);
    _owners.insert(credential.name, owner);
    emit changed();
    return credential;
}

void NodeCredentials::withdraw(const QString &name)
{
    // A name not in force changes nothing, so a repeated withdrawal emits no signal.
    if (_valid.remove(name) == 0)
        return;
    emit changed();
    emit withdrawn();
}

std::optional<Session> NodeCredentials::owner(const QString &name) const
{
    const auto it = _owners.constFind(name);
    return it == _owners.constEnd() ? std::nullopt : std::optional<Session>(*it);
}
