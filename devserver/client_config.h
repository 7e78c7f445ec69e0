#pragma once

#include "node_certificate.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One node as the client reaches it.
struct ClientNode {
    QString tag;
    quint16 port = 0;

    bool operator==(const ClientNode &) const = default;
};

// What the client needs to build its tunnel.
struct ClientConfigRequest {
    // The chosen node first, then the others it may fail over to.
    QList<ClientNode> nodes;
    QString credentialId;
    NodeCertificate certificate;
    bool splitCn = false;
    QString probeUrl;
};

// The engine configuration handed to a client: one VLESS-over-TLS outbound
// per node, tagged with its region, trusting the nodes' certificate and no
// other; with smart routing, a direct outbound and a rule sending addresses
// in mainland China around the tunnel. The client's host reads and removes
// the top-level "velquin" object (the probe address) and adds its own
// inbounds, so there are none here.
QByteArray clientConfig(const ClientConfigRequest &request);

// What echo nodes hand out instead, for the app's simulated engine, which
// holds a plain TCP connection to the node as its tunnel:
// {"outbounds":[{"tag":REGION,"server":"127.0.0.1","server_port":PORT}],"split_cn":BOOL}
QByteArray simulatedEngineConfig(const ClientNode &node, bool splitCn);
