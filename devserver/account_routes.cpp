/*
 * Serves the signed-in account's own data: a summary with weekly traffic, its device list,
 * removing, renaming and signing out a device, a session check for a named device, and daily usage
 * points. Every handler receives the Session that ApiServer resolved from the bearer token and
 * passes its accountId to each Backend lookup, so queries stay inside that account. All routes
 * here are registered through authed, authedWithArg or authedOrSignedOut, which run the handler
 * inside ApiServer's timed database transaction. Removing a device ends its sessions and tunnel
 * before its record is deleted.
 */
#include "account_routes.h"

#include "api_server.h"
#include "backend.h"
#include "http_reply.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

// 2^30 bytes per GB, so a point with bytes_up 536870912 and bytes_down 536870912 gives exactly
// 1.0.
constexpr double bytesPerGb = 1073741824.0;

QHttpServerResponse unknownDevice()
{
    return notFound(QStringLiteral("设备不存在"), QStringLiteral("No such device"));
}

// Both traffic directions of one usage point, in GB. A missing field reads as 0 through
// toInteger's default.
double gbOf(const QJsonObject &point)
{
    return double(point.value(QStringLiteral("bytes_up")).toInteger() +
                  point.value(QStringLiteral("bytes_down")).toInteger()) /
           bytesPerGb;
}

// The week is fetched for all devices (nullopt filter), 7 days, tz offset 0 minutes, ending now.
// data_today_gb reads the last element of that series as today's value.
QHttpServerResponse me(Backend &backend, const Session &session)
{
    const auto account = backend.accounts.byId(session.accountId);
    const QJsonArray week = backend.usage.points(session.accountId, std::nullopt, 7, 0,
                                                 QDateTime::currentSecsSinceEpoch());
    QJsonArray weeklyGb;
    for (const QJsonValue &point : week)
        weeklyGb.append(gbOf(point.toObject()));
    // The e-mail falls back to an empty string when the account row is gone. totp_enabled is
    // always false here.
    return jsonReply({{QStringLiteral("email"), account ? account->email : QString()},
                      {QStringLiteral("devices_used"), backend.devices.count(session.accountId)},
                      {QStringLiteral("devices_max"), backend.options.deviceLimit},
                      {QStringLiteral("data_today_gb"), weeklyGb.last().toDouble()},
                      {QStringLiteral("weekly_gb"), weeklyGb},
                      {QStringLiteral("totp_enabled"), false}});
}

// Each device is flagged online when connections reports a tunnel for the pair (account, device
// uuid).
QHttpServerResponse devices(Backend &backend, const Session &session)
{
    QJsonArray list;
    const QList<DeviceRecord> records = backend.devices.list(session.accountId);
    for (const DeviceRecord &record : records)
        list.append(Devices::toJson(
            record, backend.connections.online({session.accountId, record.meta.uuid})));
    return jsonReply({{QStringLiteral("devices"), list}});
}

// Signs a device of the account out: its tokens end and its tunnel is
// booked as closed.
void endDevice(Backend &backend, const Session &device)
{
    backend.sessions.revoke(device);
    backend.connections.close(device);
}

// The existence check comes first, so an unknown uuid gets a 404 without touching sessions or
// tunnels. Sessions and the tunnel are ended before the record is deleted, so nothing stays signed
// in or connected for a device that no longer exists.
QHttpServerResponse removeDevice(Backend &backend, const Session &session, const QString &uuid)
{
    if (!backend.devices.exists(session.accountId, uuid))
        return unknownDevice();
    endDevice(backend, {session.accountId, uuid});
    backend.devices.remove(session.accountId, uuid);
    return okReply();
}

// The name is validated before the device is looked up, so a bad name on an unknown device gets a
// 400, not a 404. rename returning false is the only path to the unknown-device reply.
QHttpServerResponse renameDevice(Backend &backend, const Session &session, const QString &uuid,
                                 const QHttpServerRequest &request)
{
    const auto body = jsonBody(request);
    if (!body)
        return malformedBody();
    const auto name = textField(*body, QStringLiteral("name"));
    // size counts UTF-16 code units, so 64 means 64 units, not 64 visible characters.
    if (!name || name->size() > 64)
        return badRequest(QStringLiteral("设备名称需为 64 个字符以内的文本"),
                          QStringLiteral("The name must be a text of at most 64 characters"));
    if (!backend.devices.rename(session.accountId, uuid, *name))
        return unknownDevice();
    return okReply();
}

// Ends the device's sessions and tunnel like removal does, but keeps its record, so it stays in
// the device list.
QHttpServerResponse logoutDevice(Backend &backend, const Session &session, const QString &uuid)
{
    if (!backend.devices.exists(session.accountId, uuid))
        return unknownDevice();
    endDevice(backend, {session.accountId, uuid});
    return okReply();
}

// Registered with authedOrSignedOut, so a token that was signed out still reaches this. The
// device_id from the query may name any device of the same account, not only the caller's.
QHttpServerResponse sessionCheck(Backend &backend, const Session &session,
                                 const QHttpServerRequest &request)
{
    const QString deviceId =
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("device_id"), QUrl::FullyDecoded);
    if (deviceId.isEmpty())
        return badRequest(QStringLiteral("缺少设备标识"), QStringLiteral("device_id is missing"));
    return jsonReply(
        {{QStringLiteral("active"), backend.sessions.active({session.accountId, deviceId})}});
}

// A missing key yields the fallback; a present key whose value is not an integer, empty text
// included, or lies outside [low, high] yields nullopt. With days: absent gives 30, days=0 or
// days=abc gives nullopt.
std::optional<int> intParameter(const QUrlQuery &query, const QString &key, int fallback, int low,
                                int high)
{
    if (!query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = query.queryItemValue(key).toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

QHttpServerResponse usage(Backend &backend, const Session &session,
                          const QHttpServerRequest &request)
{
    const QUrlQuery query(request.url());
    const auto days = intParameter(query, QStringLiteral("days"), 30, 1, 366);
    // tz_offset is in minutes, so ±840 spans ±14 hours.
    const auto offset = intParameter(query, QStringLiteral("tz_offset"), 0, -840, 840);
    if (!days || !offset)
        return badRequest(QStringLiteral("参数无效"),
                          QStringLiteral("days must be 1..366 and tz_offset -840..840 minutes"));
    // An empty or missing device parameter means the whole account; a named device must belong to
    // this account or the reply is a 404.
    std::optional<QString> device;
    const QString deviceText = query.queryItemValue(QStringLiteral("device"), QUrl::FullyDecoded);
    if (!deviceText.isEmpty()) {
        if (!backend.devices.exists(session.accountId, deviceText))
            return unknownDevice();
        device = deviceText;
    }
    return jsonReply(
        {{QStringLiteral("points"), backend.usage.points(session.accountId, device, *days, *offset,
                                                         QDateTime::currentSecsSinceEpoch())}});
}

} // namespace

// Each lambda captures backend by reference, so backend must outlive the server's routes.
void addAccountRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    server.authed(QStringLiteral("/v1/me"), Method::Get,
                  [&backend](const Session &session, const QHttpServerRequest &) {
                      return me(backend, session);
                  });
    server.authed(QStringLiteral("/v1/me/devices"), Method::Get,
                  [&backend](const Session &session, const QHttpServerRequest &) {
                      return devices(backend, session);
                  });
    server.authedWithArg(
        QStringLiteral("/v1/me/devices/<arg>"), Method::Delete,
        [&backend](const Session &session, const QString &uuid, const QHttpServerRequest &) {
            return removeDevice(backend, session, uuid);
        });
    server.authedWithArg(
        QStringLiteral("/v1/me/devices/<arg>/rename"), Method::Post,
        [&backend](const Session &session, const QString &uuid, const QHttpServerRequest &request) {
            return renameDevice(backend, session, uuid, request);
        });
    server.authedWithArg(
        QStringLiteral("/v1/me/devices/<arg>/logout"), Method::Post,
        [&backend](const Session &session, const QString &uuid, const QHttpServerRequest &) {
            return logoutDevice(backend, session, uuid);
        });
    server.authedOrSignedOut(QStringLiteral("/v1/me/session"), Method::Get,
                             [&backend](const Session &session, const QHttpServerRequest &request) {
                                 return sessionCheck(backend, session, request);
                             });
    server.authed(QStringLiteral("/v1/usage"), Method::Get,
                  [&backend](const Session &session, const QHttpServerRequest &request) {
                      return usage(backend, session, request);
                  });
}
