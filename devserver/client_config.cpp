#include "client_config.h"

#include "cn_ranges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only tag and port differ between nodes. The user id, certificate and serverName are the same in
// every outbound, and disableSystemRoot leaves the listed certificate as the only one trusted.
QJsonObject outbound(const ClientNode &node, const ClientConfigRequest &request)
{
    const QJsonObject user{{QStringLiteral("id"), request.credentialId},
                           {QStringLiteral("encryption"), QStringLiteral("none")}};
    const QJsonObject server{{QStringLiteral("address"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("port"), node.port},
                             {QStringLiteral("users"), QJsonArray{user}}};
    const QJsonObject trusted{{QStringLiteral("usage"), QStringLiteral("verify")},
                              {QStringLiteral("certificate"), request.certificate.certificate}};
    const QJsonObject tls{
        {QStringLiteral("serverName"), QLatin1String(NodeCertificate::serverName)},
        {QStringLiteral("disableSystemRoot"), true},
        {QStringLiteral("certificates"), QJsonArray{trusted}}};
    return {
        {QStringLiteral("tag"), node.tag},
        {QStringLiteral("protocol"), QStringLiteral("vless")},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("vnext"), QJsonArray{server}}}},
        {QStringLiteral("streamSettings"),
         QJsonObject{{QStringLiteral("network"), QStringLiteral("tcp")},
                     {QStringLiteral("security"), QStringLiteral("tls")},
                     {QStringLiteral("tlsSettings"), tls}}}};
}

} // namespace

QByteArray simulatedEngineConfig(const ClientNode &node, bool splitCn)
{
    // Only the split_cn flag is passed on here; no address ranges are sent.
    const QJsonObject outbound{{QStringLiteral("tag"), node.tag},
                               {QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("server_port"), node.port}};
    return QJsonDocument(QJsonObject{{QStringLiteral("outbounds"), QJsonArray{outbound}},
                                     {QStringLiteral("split_cn"), splitCn}})
        .toJson(QJsonDocument::Compact);
}

QByteArray clientConfig(const ClientConfigRequest &request)
{
    QJsonArray outbounds;
    // Request order is kept, so the chosen node's outbound comes first.
    for (const ClientNode &node : request.nodes)
        outbounds.append(outbound(node, request));
    // QJsonObject stores the array by value. The direct outbound appended below therefore reaches
    // the config only when the array is inserted again.
    QJsonObject config{
        {QStringLiteral("outbounds"), outbounds},
        {QStringLiteral("velquin"), QJsonObject{{QStringLiteral("probeUrl"), request.probeUrl}}}};
    if (request.splitCn) {
        // "direct" is appended after every node, so the node outbounds keep their order and
        // positions.
        outbounds.append(QJsonObject{{QStringLiteral("tag"), QStringLiteral("direct")},
                                     {QStringLiteral("protocol"), QStringLiteral("freedom")}});
        config.insert(QStringLiteral("outbounds"), outbounds);
        QJsonArray ranges;
        for (const char *range : cnRanges)
            ranges.append(QLatin1String(range));
        const QJsonObject rule{{QStringLiteral("type"), QStringLiteral("field")},
                               {QStringLiteral("ip"), ranges},
                               {QStringLiteral("outboundTag"), QStringLiteral("direct")}};
        // A single rule sends every listed range to the direct outbound. Other addresses are left
        // to the node outbounds.
        config.insert(
            QStringLiteral("routing"),
            QJsonObject{{QStringLiteral("domainStrategy"), QStringLiteral("IPIfNonMatch")},
                        {QStringLiteral("rules"), QJsonArray{rule}}});
    }
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}
