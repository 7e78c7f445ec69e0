#pragma once

#include "sessions.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

// One device's key to the nodes: a random id the engine checks, and the
// opaque name the engine counts its traffic under.
struct NodeCredential {
    QString name;
    QString id;

    bool operator==(const NodeCredential &) const = default;
};

// The credentials the nodes accept right now, one per connected device, and
// whose each name was (kept after withdrawal, so traffic counted late is
// still booked to the right device). Held in memory: a restart of the
// server restarts the nodes too. Never talks to a node itself: the nodes
// follow changed().
class NodeCredentials : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    NodeCredential issue(const Session &owner);
    void withdraw(const QString &name);

    // Name to id, for every credential in force.
    const QHash<QString, QString> &valid() const { return _valid; }
    std::optional<Session> owner(const QString &name) const;

signals:
    void changed();
    void withdrawn();

private:
    QHash<QString, QString> _valid;
    QHash<QString, Session> _owners;
    quint64 _issued = 0;
};
