#pragma once

#include "platform/engine/traffic_guard.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// The numbers the service's rules are made of. The marks and the routing
// table are the service's own; nothing else on the machine is touched.
struct FirewallSettings {
    // The nftables table (family inet) that holds every rule.
    QString table = QStringLiteral("velquin");
    // On every connection the engine makes.
    quint32 engineMark = 0x564c0001;
    // On captured UDP, and captured IPv6, sent round through loopback to the
    // engine's TPROXY inbound by the routing table below.
    quint32 captureMark = 0x564c0002;
    int routeTable = 22092;
    int rulePriority = 22092;
};

// The nft scripts of the three states. Each first removes the table as it
// stands and then makes it anew, in one transaction of `nft -f`, so the
// kernel never holds a state between two. Pure text; no rule is set here.
namespace FirewallScript {

// Nothing leaves but loopback, the engine's traffic to nodes, TCP to the
// allowance's addresses and port, and the link's own housekeeping
// (neighbour discovery, DHCP).
QByteArray hold(const FirewallSettings &settings, const QList<QHostAddress> &nodes,
                const HoldAllowance &allowance);
// All TCP and UDP to the engine at target; IPv6 too when the engine takes
// it, else blocked; besides that, only what hold() lets through and the
// engine's own traffic (to nodes, or direct where its routing says so).
QByteArray capture(const FirewallSettings &settings, const QList<QHostAddress> &nodes,
                   const CaptureTarget &target);
// No table.
QByteArray release(const FirewallSettings &settings);

} // namespace FirewallScript
