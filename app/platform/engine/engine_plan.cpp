/*
 * Reads an untrusted engine configuration into an EnginePlan and writes the engine's real
 * configuration back out. parse keeps only the outbounds, the routing, the dns object and the
 * probe URL under "velquin", and refuses the text when an outbound is malformed, when the first
 * outbound is local, or when no outbound reaches a node. Non-local outbounds become tunnel tags
 * and add their server addresses. render wraps those parts in the host's own loopback inbounds and
 * its API, stats and log settings, puts its routing rules before the configuration's, and can mark
 * every outbound.
 */
#include "platform/engine/engine_plan.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// Caps on the untrusted text: the whole configuration may be 1 MiB (1048576 bytes), a tag 64
// characters and the probe URL 2048 characters.
constexpr qsizetype maxConfigBytes = 1024 * 1024;
constexpr qsizetype maxTagLength = 64;
constexpr qsizetype maxUrlLength = 2048;

// Every tag the host adds starts with this prefix, and usableTag refuses it in outbound tags, so a
// configuration cannot define an outbound named like the host's API or probe tags.
const QString reservedPrefix = QStringLiteral("velquin-");
const QString apiTag = QStringLiteral("velquin-api");

// Outbounds that end on this machine rather than at a node.
bool localProtocol(const QString &protocol)
{
    // Any other protocol, including an unknown one, counts as reaching a node.
    static const QSet<QString> local{QStringLiteral("freedom"), QStringLiteral("blackhole"),
                                     QStringLiteral("dns"), QStringLiteral("loopback")};
    return local.contains(protocol);
}

// Tags name counters ("outbound>>>TAG>>>traffic") and log lines.
bool usableTag(const QString &tag)
{
    // Only letters, digits, dot, underscore and hyphen are allowed, so "node-1" passes while
    // "a>>>b" and "node 1" fail; this keeps the ">>>" counter separator out of every tag.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return !tag.isEmpty() && tag.size() <= maxTagLength && shape.match(tag).hasMatch() &&
           !tag.startsWith(reservedPrefix);
}

std::optional<QUrl> probeUrlOf(const QJsonObject &root)
{
    const QString text = root.value(QStringLiteral("velquin"))
                             .toObject()
                             .value(QStringLiteral("probeUrl"))
                             .toString();
    // A missing "velquin" object, a missing key or a value that is not a string all read as empty
    // text and are refused here.
    if (text.isEmpty() || text.size() > maxUrlLength)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // port(80) gives 80 when no port is written, so only an explicit port 0 fails the last test.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.port(80) <= 0)
        return std::nullopt;
    return url;
}

QJsonObject inbound(const QString &tag, const QString &protocol, quint16 port,
                    const QJsonObject &settings)
{
    return {{QStringLiteral("tag"), tag},
            {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), port},
            {QStringLiteral("protocol"), protocol},
            {QStringLiteral("settings"), settings}};
}

QJsonObject transparentInbound(const QString &tag, const QString &address, const QString &network,
                               const QString &mode, quint16 port)
{
    // The dokodemo-door takes each connection's original destination (followRedirect), and
    // sockopt.tproxy says how that destination arrives: "redirect" for redirected TCP, "tproxy"
    // for the rest.
    return {
        {QStringLiteral("tag"), tag},
        {QStringLiteral("listen"), address},
        {QStringLiteral("port"), port},
        {QStringLiteral("protocol"), QStringLiteral("dokodemo-door")},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("network"), network},
                                                 {QStringLiteral("followRedirect"), true}}},
        {QStringLiteral("streamSettings"),
         QJsonObject{{QStringLiteral("sockopt"), QJsonObject{{QStringLiteral("tproxy"), mode}}}}}};
}

// The addresses an outbound connects to: the servers of its "vnext" or
// "servers" list.
QStringList serversOf(const QJsonObject &outbound)
{
    QStringList addresses;
    const QJsonObject settings = outbound.value(QStringLiteral("settings")).toObject();
    // Both lists are read for every outbound, and an address met twice in either list is kept
    // once.
    for (const QString &list : {QStringLiteral("vnext"), QStringLiteral("servers")})
        for (const QJsonValue &server : settings.value(list).toArray()) {
            const QString address = server.toObject().value(QStringLiteral("address")).toString();
            if (!address.isEmpty() && !addresses.contains(address))
                addresses.append(address);
        }
    return addresses;
}

QJsonObject withMark(QJsonObject outbound, quint32 mark)
{
    // Any existing streamSettings and sockopt keys are kept; only mark is added or replaced.
    QJsonObject stream = outbound.value(QStringLiteral("streamSettings")).toObject();
    QJsonObject sockopt = stream.value(QStringLiteral("sockopt")).toObject();
    // Widened to qint64 so a mark above 2147483647 is written as its positive value.
    sockopt.insert(QStringLiteral("mark"), qint64(mark));
    stream.insert(QStringLiteral("sockopt"), sockopt);
    outbound.insert(QStringLiteral("streamSettings"), stream);
    return outbound;
}

QJsonObject rule(const QString &fromInbound, const QString &toOutbound)
{
    return {{QStringLiteral("type"), QStringLiteral("field")},
            {QStringLiteral("inboundTag"), QJsonArray{fromInbound}},
            {QStringLiteral("outboundTag"), toOutbound}};
}

} // namespace

std::optional<EnginePlan> EnginePlan::parse(const QByteArray &config, QString *why)
{
    // why may be null, in which case the reason is dropped.
    const auto refuse = [why](const QString &reason) -> std::optional<EnginePlan> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The size is checked before parsing, so an oversized text never reaches the JSON parser.
    if (config.size() > maxConfigBytes)
        return refuse(QStringLiteral("configuration too large"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(config, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(QStringLiteral("configuration is not a JSON object"));
    const QJsonObject root = document.object();

    EnginePlan plan;
    QSet<QString> tags;
    // A missing or non-array "outbounds" value reads as an empty array and ends in the "names no
    // node" refusal below.
    for (const QJsonValue &entry : root.value(QStringLiteral("outbounds")).toArray()) {
        if (!entry.isObject())
            return refuse(QStringLiteral("an outbound is not an object"));
        const QJsonObject outbound = entry.toObject();
        const QString tag = outbound.value(QStringLiteral("tag")).toString();
        const QString protocol = outbound.value(QStringLiteral("protocol")).toString();
        if (!usableTag(tag) || tags.contains(tag))
            return refuse(QStringLiteral("an outbound has a missing, odd or repeated tag"));
        if (protocol.isEmpty())
            return refuse(QStringLiteral("an outbound names no protocol"));
        // The plan is still empty only for the first outbound, so only the first one must reach a
        // node; later local outbounds such as "freedom" are kept but never become tunnel tags.
        if (plan.outbounds.isEmpty() && localProtocol(protocol))
            return refuse(QStringLiteral("the first outbound does not reach a node"));
        tags.insert(tag);
        if (!localProtocol(protocol)) {
            plan.tunnelTags.append(tag);
            // Addresses stay in first-seen order across all outbounds, without repeats.
            for (const QString &address : serversOf(outbound))
                if (!plan.nodeAddresses.contains(address))
                    plan.nodeAddresses.append(address);
        }
        plan.outbounds.append(outbound);
    }
    if (plan.tunnelTags.isEmpty())
        return refuse(QStringLiteral("configuration names no node"));
    const auto probeUrl = probeUrlOf(root);
    if (!probeUrl)
        return refuse(QStringLiteral("configuration names no usable probe address"));
    plan.probeUrl = *probeUrl;
    // A missing routing or dns value, or one that is not an object, becomes an empty object;
    // render then writes only the host's rules and leaves dns out.
    plan.routing = root.value(QStringLiteral("routing")).toObject();
    plan.dns = root.value(QStringLiteral("dns")).toObject();
    return plan;
}

QByteArray EnginePlan::render(const EnginePorts &ports) const
{
    // The socks, http and API inbounds are always written, with whatever port numbers ports holds.
    QJsonArray inbounds{
        inbound(QStringLiteral("velquin-socks"), QStringLiteral("socks"), ports.socks,
                {{QStringLiteral("auth"), QStringLiteral("noauth")},
                 {QStringLiteral("udp"), true},
                 {QStringLiteral("ip"), QStringLiteral("127.0.0.1")}}),
        inbound(QStringLiteral("velquin-http"), QStringLiteral("http"), ports.http, {}),
        inbound(apiTag, QStringLiteral("dokodemo-door"), ports.api,
                {{QStringLiteral("address"), QStringLiteral("127.0.0.1")}}),
    };
    // With a transparent port, IPv4 gets two inbounds on that one port, TCP by redirect and UDP by
    // TPROXY. With transparentIpv6 also set, two more TPROXY inbounds on ::1 follow, for at most
    // seven fixed inbounds before the probes.
    if (ports.transparent) {
        const quint16 port = ports.transparent;
        const QString redirect = QStringLiteral("redirect");
        const QString tproxy = QStringLiteral("tproxy");
        const QString v4 = QStringLiteral("127.0.0.1");
        inbounds.append(transparentInbound(QStringLiteral("velquin-tcp4"), v4,
                                           QStringLiteral("tcp"), redirect, port));
        inbounds.append(transparentInbound(QStringLiteral("velquin-udp4"), v4,
                                           QStringLiteral("udp"), tproxy, port));
        // The engine reads no redirected IPv6 destination, so IPv6 comes by TPROXY.
        if (ports.transparentIpv6) {
            const QString v6 = QStringLiteral("::1");
            inbounds.append(transparentInbound(QStringLiteral("velquin-tcp6"), v6,
                                               QStringLiteral("tcp"), tproxy, port));
            inbounds.append(transparentInbound(QStringLiteral("velquin-udp6"), v6,
                                               QStringLiteral("udp"), tproxy, port));
        }
    }
    // The host's own rules come first, so a routing rule of the
    // configuration cannot send the API or a probe elsewhere.
    QJsonArray rules{rule(apiTag, apiTag)};
    // Probe ports pair with tunnel tags by index and stop at the shorter list. For example, with
    // three tunnel tags and two probe ports, velquin-probe-0 and velquin-probe-1 route to the
    // first two outbounds, and the third outbound gets no probe.
    for (qsizetype i = 0; i < tunnelTags.size() && i < ports.probes.size(); ++i) {
        const QString tag = reservedPrefix + QStringLiteral("probe-%1").arg(i);
        inbounds.append(inbound(tag, QStringLiteral("http"), ports.probes.at(i), {}));
        rules.append(rule(tag, tunnelTags.at(i)));
    }
    // Configuration rules that are not objects are dropped; object rules are appended unchanged
    // after the host's rules.
    for (const QJsonValue &entry : routing.value(QStringLiteral("rules")).toArray())
        if (entry.isObject())
            rules.append(entry);

    QJsonObject routingOut{{QStringLiteral("rules"), rules}};
    // Only domainStrategy is carried over from the configuration's routing, and only when it is a
    // string.
    const QJsonValue strategy = routing.value(QStringLiteral("domainStrategy"));
    if (strategy.isString())
        routingOut.insert(QStringLiteral("domainStrategy"), strategy);

    QJsonArray marked;
    // Outbounds keep their order, so the node connected to stays first; with outboundMark 0 they
    // are copied as parsed.
    for (const QJsonValue &outbound : outbounds)
        marked.append(ports.outboundMark ? withMark(outbound.toObject(), ports.outboundMark)
                                         : outbound);

    // StatsService on the API tag, together with the uplink and downlink policy, makes the engine
    // keep per-outbound traffic counters.
    QJsonObject root{
        {QStringLiteral("log"), QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("warning")},
                                            {QStringLiteral("access"), QStringLiteral("none")}}},
        {QStringLiteral("api"),
         QJsonObject{{QStringLiteral("tag"), apiTag},
                     {QStringLiteral("services"), QJsonArray{QStringLiteral("StatsService")}}}},
        {QStringLiteral("stats"), QJsonObject{}},
        {QStringLiteral("policy"),
         QJsonObject{{QStringLiteral("system"),
                      QJsonObject{{QStringLiteral("statsOutboundUplink"), true},
                                  {QStringLiteral("statsOutboundDownlink"), true}}}}},
        {QStringLiteral("inbounds"), inbounds},
        {QStringLiteral("outbounds"), marked},
        {QStringLiteral("routing"), routingOut},
    };
    if (!dns.isEmpty())
        root.insert(QStringLiteral("dns"), dns);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
