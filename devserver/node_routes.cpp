/*
 * Registers the node routes: the catalogue list, connect, disconnect and a 204 probe target.
 * connect checks the node, device, device limit and node status, then opens a credential for the
 * session. With no certificate it hands out the simulated engine's configuration. Otherwise it
 * waits for running engines to accept the credential and returns a client configuration that names
 * the chosen node first and every other serving node after it. disconnect checks the node and
 * device, then closes the session's connection.
 */
#include "node_routes.h"

#include "api_server.h"
#include "backend.h"
#include "client_config.h"
#include "http_reply.h"
#include "node_catalogue.h"
#include "node_engine.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>
#include <QUrlQuery>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// How long a connect waits for the running nodes to accept its credential.
constexpr auto settleLimit = 5s;

QHttpServerResponse unknownNode()
{
    return notFound(QStringLiteral("节点不存在"), QStringLiteral("No such node"));
}

// The device named in the body must be the one the token was issued to.
std::optional<QHttpServerResponse> checkDevice(const Session &session, const QByteArray &body)
{
    // A body that is not a JSON object is refused as malformed; a missing device_id counts as a
    // mismatch.
    const auto object = jsonBody(body);
    if (!object)
        return malformedBody();
    const auto deviceId = textField(*object, QStringLiteral("device_id"));
    if (!deviceId || *deviceId != session.deviceUuid)
        return errorReply(Status::Forbidden, QStringLiteral("DEVICE_MISMATCH"),
                          QStringLiteral("设备标识与登录设备不一致"),
                          QStringLiteral("device_id does not match the signed-in device"));
    return std::nullopt;
}

std::optional<QHttpServerResponse> refuseConnect(Backend &backend, const Session &session,
                                                 const CatalogueNode *node, const QString &nodeId,
                                                 const QByteArray &body)
{
    // A node found under another id is treated as unknown. The checks run in this order, so an
    // unknown node is reported before a device mismatch, and a full account before a down node.
    if (!node || node->id != nodeId)
        return unknownNode();
    if (auto refusal = checkDevice(session, body))
        return refusal;
    // Refused only when the count is above the limit: with a limit of 3, a count of 3 passes and a
    // count of 4 is refused.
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
    return std::nullopt;
}

// The chosen node first, then every other node that is up and running.
QList<ClientNode> reachableNodes(const NodeCatalogue &catalogue, const CatalogueNode &chosen)
{
    // The chosen node is listed even when it is not running; the others must be up and running.
    QList<ClientNode> nodes{{chosen.region, chosen.server->port()}};
    for (const CatalogueNode &node : catalogue.nodes())
        if (node.id != chosen.id && node.status == QLatin1String("up") && node.server->running())
            nodes.append({node.region, node.server->port()});
    return nodes;
}

// Waits until every running engine accepts the credential, so the tunnel
// opens at the first try, or until the limit.
QCoro::Task<> settle(const NodeCatalogue &catalogue, QString credential)
{
    // One deadline covers all nodes, so the whole wait is at most settleLimit, not that much per
    // node.
    const QDeadlineTimer deadline(settleLimit);
    for (const CatalogueNode &node : catalogue.nodes()) {
        // Echo nodes cast to null and are skipped; the QPointer ends the wait if the engine is
        // deleted while the loop awaits.
        QPointer<NodeEngine> engine = qobject_cast<NodeEngine *>(node.server);
        // Rechecks after every usersSettled or when the remaining time runs out; a stopped engine
        // or an expired deadline moves on without error.
        while (engine && engine->running() && !engine->accepts(credential) &&
               !deadline.hasExpired())
            co_await qCoro(engine.data(), &NodeEngine::usersSettled,
                           std::chrono::milliseconds(deadline.remainingTime()));
    }
}

QCoro::Task<QHttpServerResponse> connectNode(Backend &backend, Session session, QString nodeId,
                                             QUrl url, QByteArray body)
{
    CatalogueNode *node = backend.catalogue.find(nodeId);
    if (auto refusal = refuseConnect(backend, session, node, nodeId, body))
        co_return std::move(*refusal);
    const bool splitCn =
        QUrlQuery(url).queryItemValue(QStringLiteral("split_cn")) == QLatin1String("1");
    // The credential is opened before the certificate check, so a reply with the simulated
    // configuration also leaves a credential open for the session.
    const NodeCredential credential = backend.connections.open(session);
    const auto &certificate = backend.catalogue.certificate();
    if (!certificate)
        co_return QHttpServerResponse(
            "application/json",
            simulatedEngineConfig({node->region, node->server->port()}, splitCn));
    // A settle that times out still goes on to return the configuration.
    co_await settle(backend.catalogue, credential.name);
    // The probe URL points at this server's /generate_204 route below.
    const QByteArray config = clientConfig(
        {reachableNodes(backend.catalogue, *node), credential.id, *certificate, splitCn,
         QStringLiteral("http://127.0.0.1:%1/generate_204").arg(backend.apiPort)});
    co_return QHttpServerResponse("application/json", config);
}

QHttpServerResponse disconnectNode(Backend &backend, const Session &session, const QString &nodeId,
                                   const QHttpServerRequest &request)
{
    const CatalogueNode *node = backend.catalogue.find(nodeId);
    if (!node || node->id != nodeId)
        return unknownNode();
    if (auto refusal = checkDevice(session, request.body()))
        return std::move(*refusal);
    backend.connections.close(session);
    return okReply();
}

} // namespace

void addNodeRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    // The lambdas capture backend by reference, so it must outlive the server's routes.
    server.authed(QStringLiteral("/v1/nodes"), Method::Get,
                  [&backend](const Session &, const QHttpServerRequest &) {
                      return jsonReply({{QStringLiteral("nodes"), backend.catalogue.toJson()}});
                  });
    // Connect is asynchronous because it awaits settling; its arguments are taken by value so they
    // live across the suspensions.
    server.authedAsyncWithArg(
        QStringLiteral("/v1/nodes/<arg>/connect"), Method::Post,
        [&backend](Session session, QString nodeId, QUrl url, QByteArray body) {
            return connectNode(backend, std::move(session), std::move(nodeId), std::move(url),
                               std::move(body));
        });
    server.authedWithArg(QStringLiteral("/v1/nodes/<arg>/disconnect"), Method::Post,
                         [&backend](const Session &session, const QString &nodeId,
                                    const QHttpServerRequest &request) {
                             return disconnectNode(backend, session, nodeId, request);
                         });
    // What a client's engine fetches through each node to tell that it
    // carries; asked every few seconds, so not printed.
    server.quiet(QStringLiteral("/generate_204"), Method::Get,
                 [](const QHttpServerRequest &) { return QHttpServerResponse(Status::NoContent); });
}
