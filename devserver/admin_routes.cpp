/*
 * Registers loopback-only admin endpoints for sign-up codes, node status and listeners, device
 * revocation and releases. Every route goes through ApiServer::admin or adminWithArg, so
 * adminRefusal gates it before the handler runs inside the server's timed transaction. Node
 * actions share one handler that switches on the action name captured at registration, and each
 * successful change is written to the console.
 */
#include "admin_routes.h"

#include "api_server.h"
#include "backend.h"
#include "console.h"
#include "http_reply.h"
#include "node_catalogue.h"
#include "node_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

// Upper bound for waiting after a node is started before the start counts as failed.
constexpr std::chrono::seconds startLimit{5};

QHttpServerResponse unknownNode()
{
    return notFound(QStringLiteral("节点不存在"), QStringLiteral("No such node"));
}

// Catalogue JSON extended with the live state of the node's server: whether it listens, its open
// connections and its kind.
QJsonObject adminNodeJson(const CatalogueNode &node)
{
    QJsonObject object = node.toJson();
    object.insert(QStringLiteral("listening"), node.server->running());
    object.insert(QStringLiteral("connections"), node.server->connectionCount());
    object.insert(QStringLiteral("kind"), node.server->kind());
    return object;
}

QHttpServerResponse lastCode(Backend &backend, const QHttpServerRequest &request)
{
    const QString email = Accounts::normalEmail(
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded));
    const auto entry = backend.codes.last(email);
    if (!entry)
        return notFound(QStringLiteral("该邮箱没有验证码"),
                        QStringLiteral("No code for this e-mail"));
    return jsonReply(
        {{QStringLiteral("email"), email},
         {QStringLiteral("code"), entry->code},
         {QStringLiteral("expires_at"),
          QDateTime::fromSecsSinceEpoch(entry->expiresAt, Qt::UTC).toString(Qt::ISODate)}});
}

// Actions "down" and "up" only set the catalogue status; "stop" stops the server. Any other action
// (only "start" is registered) restarts the server on its current port and waits up to startLimit,
// replying 500 if it cannot listen or does not serve in time. The console line is written only
// when the action succeeds.
QHttpServerResponse nodeAction(Backend &backend, const QString &which, const QString &action)
{
    CatalogueNode *node = backend.catalogue.find(which);
    if (!node)
        return unknownNode();
    if (action == QLatin1String("down") || action == QLatin1String("up")) {
        backend.catalogue.setStatus(*node, action);
    } else if (action == QLatin1String("stop")) {
        node->server->stop();
    } else if (!node->server->start(node->server->port()) ||
               !node->server->waitUntilServing(QDeadlineTimer(startLimit))) {
        return errorReply(Status::InternalServerError, QStringLiteral("LISTEN_FAILED"),
                          QStringLiteral("节点无法启动"),
                          QStringLiteral("The node cannot be started"));
    }
    consoleLine(QStringLiteral("admin: node %1 %2").arg(node->region, action));
    return jsonReply(adminNodeJson(*node));
}

// Revokes the device's sessions in every account and closes its connections. The reply reports how
// many accounts had it.
QHttpServerResponse revokeDevice(Backend &backend, const QString &uuid)
{
    const int accounts = backend.sessions.revokeEverywhere(uuid);
    backend.connections.closeDevice(uuid);
    consoleLine(
        QStringLiteral("admin: device %1 signed out of %2 account(s)").arg(uuid).arg(accounts));
    return jsonReply({{QStringLiteral("ok"), true}, {QStringLiteral("accounts"), accounts}});
}

// publish returns a message when the body is rejected, and that message becomes the second text of
// the 400. On success the reply is the release as current() reports it.
QHttpServerResponse publishVersion(Backend &backend, const QHttpServerRequest &request)
{
    const auto body = jsonBody(request);
    if (!body)
        return malformedBody();
    if (const auto invalid = backend.releases.publish(*body))
        return badRequest(QStringLiteral("版本信息无效"), *invalid);
    const QJsonObject current = backend.releases.current();
    consoleLine(QStringLiteral("admin: published version ") +
                current.value(QStringLiteral("version")).toString());
    return jsonReply(current);
}

} // namespace

void addAdminRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    server.admin(
        QStringLiteral("/admin/code"), Method::Get,
        [&backend](const QHttpServerRequest &request) { return lastCode(backend, request); });
    server.admin(QStringLiteral("/admin/nodes"), Method::Get,
                 [&backend](const QHttpServerRequest &) {
                     QJsonArray list;
                     for (const CatalogueNode &node : backend.catalogue.nodes())
                         list.append(adminNodeJson(node));
                     return jsonReply({{QStringLiteral("nodes"), list}});
                 });
    // One route per action. name is captured by value because action changes with each pass of the
    // loop.
    for (const char *action : {"down", "up", "stop", "start"}) {
        const QString name = QString::fromLatin1(action);
        server.adminWithArg(QStringLiteral("/admin/nodes/<arg>/") + name, Method::Post,
                            [&backend, name](const QString &which, const QHttpServerRequest &) {
                                return nodeAction(backend, which, name);
                            });
    }
    server.adminWithArg(QStringLiteral("/admin/devices/<arg>/revoke"), Method::Post,
                        [&backend](const QString &uuid, const QHttpServerRequest &) {
                            return revokeDevice(backend, uuid);
                        });
    server.admin(
        QStringLiteral("/admin/version"), Method::Post,
        [&backend](const QHttpServerRequest &request) { return publishVersion(backend, request); });
}
