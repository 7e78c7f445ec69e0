#pragma once

#include "firewall_script.h"
#include "platform/engine/traffic_guard.h"

#include <QString>

// The service's TrafficGuard on Linux: an nftables table of its own (inet
// family) and, while traffic is captured, one routing rule and table of its
// own per address family; rules of others are never read or changed. Each
// change runs `nft -f` (one transaction) and `ip`, and blocks until they end
// (a few milliseconds; at most commandLimit).
//
// A note in stateDir (on /run, gone at reboot like the rules) says whether
// the rules in force hold the machine back with the kill switch, and for
// which nodes and allowance. reconcile(), at start, acts on it: rules a
// crashed service left with the kill switch on are kept holding (to the
// same nodes and allowance) until a
// client stops or turns the switch off; any others are removed. Never
// throws.
class NftFirewall : public TrafficGuard {
public:
    NftFirewall(FirewallSettings settings, QString stateDir);

    bool hold(const QList<QHostAddress> &nodes, const HoldAllowance &allowance) override;
    bool capture(const QList<QHostAddress> &nodes, const CaptureTarget &target,
                 bool killSwitch) override;
    bool release() override;
    quint32 engineMark() const override { return _settings.engineMark; }

    // True when the table ends up holding, false when none is left.
    bool reconcile();

private:
    bool _run(const QString &program, const QStringList &arguments, const QByteArray &input = {});
    bool _apply(const QByteArray &script);
    // The `ip -batch` lines that add or delete ("del") the routing rule and table.
    QByteArray _routeCommands(const QString &verb) const;
    bool _addRoutes();
    void _removeRoutes();
    bool _tableExists();
    bool _writeNote(bool killSwitch, const QList<QHostAddress> &nodes,
                    const HoldAllowance &allowance = {});
    void _removeNote();

    FirewallSettings _settings;
    QString _notePath;
    // Whether the routing rule may be in place: after a start it may have
    // been left by a crash, so the first removal always runs.
    bool _routesMaybeSet = true;
    // What the last command that failed printed, for the log.
    QString _lastOutput;
};
