#pragma once

#include "sessions.h"

#include <QHttpServer>
#include <functional>

class Devices;

// The HTTP front: QHttpServer on 127.0.0.1 with one console line per
// request (method, path without query, status, milliseconds). Routes come
// in three kinds: open, signed in (a live access token, else 401) and admin
// (loopback only, and never for a web page of another site). Handlers answer at once; nothing here
// waits.
class ApiServer {
public:
    using Method = QHttpServerRequest::Method;
    using Reply = QHttpServerResponse;
    using Open = std::function<Reply(const QHttpServerRequest &)>;
    using OpenWithArg = std::function<Reply(const QString &, const QHttpServerRequest &)>;
    using Authed = std::function<Reply(const Session &, const QHttpServerRequest &)>;
    using AuthedWithArg =
        std::function<Reply(const Session &, const QString &, const QHttpServerRequest &)>;

    ApiServer(Sessions &sessions, Devices &devices);

    // Yields the port, or 0 when it cannot listen.
    quint16 listen(quint16 port);

    void open(const QString &path, Method method, Open handler);
    void openWithArg(const QString &path, Method method, OpenWithArg handler);
    void authed(const QString &path, Method method, Authed handler);
    void authedWithArg(const QString &path, Method method, AuthedWithArg handler);
    void admin(const QString &path, Method method, Open handler);
    void adminWithArg(const QString &path, Method method, OpenWithArg handler);

private:
    Reply _timed(const QHttpServerRequest &request, const std::function<Reply()> &handler);
    std::optional<Session> _session(const QHttpServerRequest &request);

    QHttpServer _server;
    Sessions &_sessions;
    Devices &_devices;
};
