#include "node_routes.h"

#include "api_server.h"
#include "backend.h"
#include "http_reply.h"
#include "node_catalogue.h"
#include "node_listener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

QHttpServerResponse unknownNode()
{
    return notFound(QStringLiteral("节点不存在"), QStringLiteral("No such node"));
}

// The configuration the engine reads: the node's listener as the tunnel.
QByteArray engineConfig(const CatalogueNode &node, bool splitCn)
{
    const QJsonObject outbound{{QStringLiteral("tag"), node.region},
                               {QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("server_port"), node.listener->port()}};
    return QJsonDocument(QJsonObject{{QStringLiteral("outbounds"), QJsonArray{outbound}},
                                     {QStringLiteral("split_cn"), splitCn}})
        .toJson(QJsonDocument::Compact);
}

// The device named in the body must be the one the token was issued to.
std::optional<QHttpServerResponse> checkDevice(const Session &session,
                                               const QHttpServerRequest &request)
{
    const auto body = jsonBody(request);
    if (!body)
        return malformedBody();
    const auto deviceId = textField(*body, QStringLiteral("device_id"));
    if (!deviceId || *deviceId != session.deviceUuid)
        return errorReply(Status::Forbidden, QStringLiteral("DEVICE_MISMATCH"),
                          QStringLiteral("设备标识与登录设备不一致"),
                          QStringLiteral("device_id does not match the signed-in device"));
    return std::nullopt;
}

QHttpServerResponse connectNode(Backend &backend, const Session &session, const QString &nodeId,
                                const QHttpServerRequest &request)
{
    CatalogueNode *node = backend.catalogue.find(nodeId);
    if (!node || node->id != nodeId)
        return unknownNode();
    if (auto refusal = checkDevice(session, request))
        return std::move(*refusal);
    const int limit = backend.options.deviceLimit;
    if (backend.devices.count(session.accountId) > limit)
        return errorReply(
            Status::Forbidden, QStringLiteral("DEVICE_LIMIT_EXCEEDED"),
            QStringLiteral("设备数已达上限（最多 %1 台），请先移除一台设备").arg(limit),
            QStringLiteral("Device limit reached (at most %1). Remove a device first.").arg(limit),
            {{QStringLiteral("max_devices"), limit}});
    if (node->status != QLatin1String("up"))
        return errorReply(Status::ServiceUnavailable, QStringLiteral("NODE_DOWN"),
                          QStringLiteral("该节点维护中，请选择其他节点"),
                          QStringLiteral("This node is under maintenance. Choose another one."));
    const bool splitCn =
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("split_cn")) == QLatin1String("1");
    backend.connections.open(session, node->id);
    return QHttpServerResponse("application/json", engineConfig(*node, splitCn));
}

QHttpServerResponse disconnectNode(Backend &backend, const Session &session, const QString &nodeId,
                                   const QHttpServerRequest &request)
{
    const CatalogueNode *node = backend.catalogue.find(nodeId);
    if (!node || node->id != nodeId)
        return unknownNode();
    if (auto refusal = checkDevice(session, request))
        return std::move(*refusal);
    backend.connections.close(session);
    return okReply();
}

} // namespace

void addNodeRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    server.authed(QStringLiteral("/v1/nodes"), Method::Get,
                  [&backend](const Session &, const QHttpServerRequest &) {
                      return jsonReply({{QStringLiteral("nodes"), backend.catalogue.toJson()}});
                  });
    server.authedWithArg(QStringLiteral("/v1/nodes/<arg>/connect"), Method::Post,
                         [&backend](const Session &session, const QString &nodeId,
                                    const QHttpServerRequest &request) {
                             return connectNode(backend, session, nodeId, request);
                         });
    server.authedWithArg(QStringLiteral("/v1/nodes/<arg>/disconnect"), Method::Post,
                         [&backend](const Session &session, const QString &nodeId,
                                    const QHttpServerRequest &request) {
                             return disconnectNode(backend, session, nodeId, request);
                         });
}
