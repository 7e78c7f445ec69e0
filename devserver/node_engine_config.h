#pragma once

#include "node_certificate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// What one node's engine is started with.
struct NodeEngineSettings {
    quint16 port = 0;
    quint16 apiPort = 0;
    // The node's own loopback address, the source of what it fetches on
    // this machine.
    QString sendThrough;
    NodeCertificate certificate;
    // Credential name to id.
    QHash<QString, QString> users;
};

// The inbound that carries the tunnels; users are added to and removed from
// it by this tag.
inline constexpr const char *nodeInboundTag = "node";

// The engine's JSON configuration for a node: VLESS over TLS on the node's
// port, per-user traffic counters, and the control API on its own loopback
// port. Access logs stay off: one line per connection would drown the
// console.
QByteArray nodeEngineConfig(const NodeEngineSettings &settings);
