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
};

// What the host takes from a configuration text the backend handed out: the
// outbounds that reach a node (the first is the node connected to), the
// address to probe through them, and the routing. Everything else in the
// text is dropped: listeners, the engine's API and its log are the host's
// to choose, so a configuration cannot open a port to others or log traffic.
struct EnginePlan {
    QStringList tunnelTags;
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
