#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <optional>

// The loopback ports the host opens in front of the engine.
struct EnginePorts {
    quint16 socks = 0;
    quint16 http = 0;
    quint16 api = 0;
    // One HTTP inbound per tunnel outbound, in the plan's order: a probe sent
    // there leaves through that outbound and no other.
    QList<quint16> probes;
    // The transparent inbound for the whole machine's traffic (0: none):
    // TCP redirected to 127.0.0.1, UDP and all of IPv6 sent by TPROXY to
    // 127.0.0.1 and ::1, all on this one port number.
    quint16 transparent = 0;
    // Whether the engine also takes IPv6 there (the machine has ::1).
    bool transparentIpv6 = false;
    // The firewall mark on every connection the engine makes (0: none), so
    // its own traffic is told apart from what it captures.
    quint32 outboundMark = 0;
};

// What the host takes from a configuration text the backend handed out: the
// outbounds that reach a node (the first is the node connected to), the
// address to probe through them, and the routing. Everything else in the
// text is dropped: listeners, the engine's API and its log are the host's
// to choose, so a configuration cannot open a port to others or log traffic.
struct EnginePlan {
    QStringList tunnelTags;
    // The servers the tunnel outbounds reach, as written (an address or a
    // host name), without repeats.
    QStringList nodeAddresses;
    QUrl probeUrl;
    QJsonArray outbounds;
    QJsonObject routing;
    QJsonObject dns;

    // The plan, or nothing with the reason in why. The text is untrusted:
    // size-capped, and every part the host relies on is checked.
    static std::optional<EnginePlan> parse(const QByteArray &config, QString *why);

    // The engine's whole configuration, with the host's inbounds in front.
    QByteArray render(const EnginePorts &ports) const;
};
