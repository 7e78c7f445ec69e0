/*
 * Extends DevServerProcess with the HTTP calls the tests use to create an account, sign in, list
 * nodes and connect to one, plus shared credentials and a device description builder. A DevServer
 * made with Nodes::echo appends --echo-nodes on every start, so callers pass only their own flags.
 * signUp makes two requests in order: it first asks for a code, then registers with the code that
 * code() returns for that address, so the code exists before register is sent.
 */
#pragma once

#include "dev_server_process.h"

#include <QJsonArray>
#include <QJsonObject>

using Answer = DevServerAnswer;

// The account the tests sign up.
inline const QString email = QStringLiteral("mei@example.com");
inline const QString password = QStringLiteral("correct horse");

// Each id gets a distinct device name built from it, e.g. device("a") is named Mac·a.
inline QJsonObject device(const QString &id)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), QStringLiteral("Mac·") + id},
            {QStringLiteral("platform"), QStringLiteral("macos")},
            {QStringLiteral("client_version"), QStringLiteral("v0.1.0")}};
}

// A missing key and a non-text value both come back as an empty QString.
inline QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

// The devserver process with the sign-up, log-in and node calls of the client.
class DevServer : public DevServerProcess {
public:
    // Echo nodes start at once; the tests of the HTTP side need no more.
    enum class Nodes { echo, engines };

    explicit DevServer(QString dataDir, Nodes nodes = Nodes::echo)
        : DevServerProcess(QStringLiteral(VELQUIN_DEVSERVER_PATH), std::move(dataDir))
        , _nodes(nodes)
    {
    }

    // extra is taken by value, so appending the flag leaves the caller's list unchanged.
    bool start(QStringList extra = {}, Latency latency = Latency::plain)
    {
        if (_nodes == Nodes::echo)
            extra.append(QStringLiteral("--echo-nodes"));
        return DevServerProcess::start(extra, latency);
    }

    // Signs up with a code read from the admin surface; yields the tokens.
    QJsonObject signUp(const QString &email, const QString &password, const QString &deviceId)
    {
        send("POST", QStringLiteral("/v1/auth/code"), {{QStringLiteral("email"), email}});
        return send("POST", QStringLiteral("/v1/auth/register"),
                    {{QStringLiteral("email"), email},
                     {QStringLiteral("code"), code(email)},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("device"), device(deviceId)}})
            .json;
    }

    Answer login(const QString &email, const QString &password, const QString &deviceId)
    {
        return send("POST", QStringLiteral("/v1/auth/login"),
                    {{QStringLiteral("email"), email},
                     {QStringLiteral("password"), password},
                     {QStringLiteral("device"), device(deviceId)}});
    }

    Answer connectNode(const QString &nodeId, const QString &deviceId, const QString &token)
    {
        // The token authorises the call, while the device id goes in the body.
        return send("POST", QStringLiteral("/v1/nodes/") + nodeId + QStringLiteral("/connect"),
                    {{QStringLiteral("device_id"), deviceId}}, token);
    }

    QJsonArray nodes(const QString &token)
    {
        // A missing or non-array nodes key yields an empty array.
        return send("GET", QStringLiteral("/v1/nodes"), {}, token)
            .json.value(QStringLiteral("nodes"))
            .toArray();
    }

private:
    Nodes _nodes;
};
