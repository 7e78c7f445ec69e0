/*
 * Builds the compact JSON configuration a node's engine reads at start. It holds a VLESS-over-TLS
 * inbound with the initial users and a dokodemo-door inbound for the control API. Two freedom
 * outbounds and routing rules send API traffic to the API and loopback destinations out through
 * the node's own address. Users are level 0, for which the policy turns on per-user uplink and
 * downlink counters.
 */
#include "node_engine_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject tunnelInbound(const NodeEngineSettings &settings)
{
    // Each credential becomes one client. id is the secret the engine checks, email is the name
    // its traffic counters are kept under, and level 0 matches the policy below.
    QJsonArray clients;
    for (auto it = settings.users.cbegin(); it != settings.users.cend(); ++it)
        clients.append(QJsonObject{{QStringLiteral("id"), it.value()},
                                   {QStringLiteral("email"), it.key()},
                                   {QStringLiteral("level"), 0}});
    // One certificate entry, whose PEM lines come straight from NodeCertificate.
    const QJsonObject certificate{{QStringLiteral("certificate"), settings.certificate.certificate},
                                  {QStringLiteral("key"), settings.certificate.key}};
    return {
        {QStringLiteral("tag"), QLatin1String(nodeInboundTag)},
        {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), settings.port},
        {QStringLiteral("protocol"), QStringLiteral("vless")},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("clients"), clients},
                     {QStringLiteral("decryption"), QStringLiteral("none")}}},
        {QStringLiteral("streamSettings"),
         QJsonObject{{QStringLiteral("network"), QStringLiteral("tcp")},
                     {QStringLiteral("security"), QStringLiteral("tls")},
                     {QStringLiteral("tlsSettings"),
                      QJsonObject{{QStringLiteral("certificates"), QJsonArray{certificate}}}}}}};
}

// A field routing rule: traffic whose key matches one of the values goes to the outbound tagged
// outbound.
QJsonObject rule(const QString &key, const QJsonArray &values, const QString &outbound)
{
    return {{QStringLiteral("type"), QStringLiteral("field")},
            {key, values},
            {QStringLiteral("outboundTag"), outbound}};
}

} // namespace

QByteArray nodeEngineConfig(const NodeEngineSettings &settings)
{
    // Forwards what reaches apiPort to the engine's API handler; the first routing rule sends this
    // inbound's traffic to the outbound tagged api.
    const QJsonObject apiInbound{
        {QStringLiteral("tag"), QStringLiteral("api")},
        {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), settings.apiPort},
        {QStringLiteral("protocol"), QStringLiteral("dokodemo-door")},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("address"), QStringLiteral("127.0.0.1")}}}};
    // Only what goes to this machine leaves from the node's own address: a
    // loopback source cannot reach anything beyond it.
    const QJsonArray outbounds{QJsonObject{{QStringLiteral("tag"), QStringLiteral("out")},
                                           {QStringLiteral("protocol"), QStringLiteral("freedom")}},
                               QJsonObject{{QStringLiteral("tag"), QStringLiteral("loopback")},
                                           {QStringLiteral("protocol"), QStringLiteral("freedom")},
                                           {QStringLiteral("sendThrough"), settings.sendThrough}}};
    const QJsonObject config{
        {QStringLiteral("log"), QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("warning")},
                                            {QStringLiteral("access"), QStringLiteral("none")}}},
        {QStringLiteral("api"),
         QJsonObject{{QStringLiteral("tag"), QStringLiteral("api")},
                     {QStringLiteral("services"), QJsonArray{QStringLiteral("HandlerService"),
                                                             QStringLiteral("StatsService")}}}},
        {QStringLiteral("stats"), QJsonObject{}},
        {QStringLiteral("policy"),
         QJsonObject{{QStringLiteral("levels"),
                      QJsonObject{{QStringLiteral("0"),
                                   QJsonObject{{QStringLiteral("statsUserUplink"), true},
                                               {QStringLiteral("statsUserDownlink"), true}}}}}}},
        {QStringLiteral("inbounds"), QJsonArray{tunnelInbound(settings), apiInbound}},
        {QStringLiteral("outbounds"), outbounds},
        {QStringLiteral("routing"),
         QJsonObject{
             {QStringLiteral("rules"),
              QJsonArray{rule(QStringLiteral("inboundTag"), QJsonArray{QStringLiteral("api")},
                              QStringLiteral("api")),
                         rule(QStringLiteral("ip"), QJsonArray{QStringLiteral("127.0.0.0/8")},
                              QStringLiteral("loopback"))}}}}};
    // Compact keeps the whole configuration on one line for the engine's standard input.
    return QJsonDocument(config).toJson(QJsonDocument::Compact);
}
