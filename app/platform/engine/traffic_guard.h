#pragma once

#include <QHostAddress>
#include <QList>

// What the engine's transparent inbound takes while the tunnel is on.
struct CaptureTarget {
    quint16 port = 0;
    // Whether the engine takes IPv6 too; otherwise IPv6 is blocked.
    bool ipv6 = false;

    bool operator==(const CaptureTarget &) const = default;
};

// What a held machine may still reach besides the nodes: the app's backend,
// by address (the app looked the names up while it could), over TCP to one
// port, so that the next configuration can be fetched.
struct HoldAllowance {
    QList<QHostAddress> addresses;
    quint16 port = 443;

    bool operator==(const HoldAllowance &) const = default;
};

// The firewall of a host that carries the whole machine's traffic. Each call
// replaces the rules in force as one change, so no moment passes between two
// states without either; each is synchronous and returns false, leaving the
// previous rules, when it could not. Only the engine's own connections (those
// carrying engineMark()) may reach the nodes; loopback always passes.
class TrafficGuard {
public:
    virtual ~TrafficGuard() = default;

    // Nothing leaves the machine but the engine's connections to nodes, and
    // any process's TCP to what allowance names: the kill switch while
    // connecting, after a drop, and between two starts.
    virtual bool hold(const QList<QHostAddress> &nodes, const HoldAllowance &allowance) = 0;
    // Every TCP and UDP flow of the machine goes to the engine at target;
    // what it cannot take is blocked, and only the engine's own traffic
    // leaves. killSwitch says what a later start of the host finds to do
    // with rules a crash left: hold on, or let go.
    virtual bool capture(const QList<QHostAddress> &nodes, const CaptureTarget &target,
                         bool killSwitch) = 0;
    // Removes every rule; true when none is left.
    virtual bool release() = 0;
    // The firewall mark the engine puts on its own connections.
    virtual quint32 engineMark() const = 0;
};
