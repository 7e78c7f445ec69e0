#pragma once

#include "sessions.h"

#include <QCoroTask>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <functional>

class Database;
class Devices;

// The HTTP front: QHttpServer on 127.0.0.1 behind an HttpListener (long
// listen queue, size and time limits per connection), with one console line
// per request (method, path without query, status, milliseconds). Routes come
// in three kinds: open, signed in (a live access token, else 401) and admin
// (loopback only, and never for a web page of another site). One signed-in
// route, the session check, also takes the unexpired access token of a
// signed-out device. Handlers answer
// at once, except the ones that wait (the async kinds): those run as
// coroutines or hand their slow part to a worker thread, so the event loop
// keeps serving everyone else.
//
// Every request that answers at once is one transaction; one that waits puts
// its writes after the wait in one. When storage fails, none of them is kept,
// the answer is 503 ("STORAGE_UNAVAILABLE") and the console says why.
class ApiServer {
public:
    using Method = QHttpServerRequest::Method;
    using Reply = QHttpServerResponse;
    using Open = std::function<Reply(const QHttpServerRequest &)>;
    using OpenWithArg = std::function<Reply(const QString &, const QHttpServerRequest &)>;
    using Authed = std::function<Reply(const Session &, const QHttpServerRequest &)>;
    using AuthedWithArg =
        std::function<Reply(const Session &, const QString &, const QHttpServerRequest &)>;
    // Gets the body only: the request is gone once the client goes.
    using OpenAsync = std::function<QCoro::Task<Reply>(QByteArray body)>;
    // Gets copies of what it needs, for the same reason.
    using AuthedAsyncWithArg =
        std::function<QCoro::Task<Reply>(Session, QString arg, QUrl url, QByteArray body)>;

    ApiServer(Database &db, Sessions &sessions, Devices &devices);

    // Yields the port, or 0 when it cannot listen.
    quint16 listen(quint16 port);

    void open(const QString &path, Method method, Open handler);
    void openAsync(const QString &path, Method method, OpenAsync handler);
    void openWithArg(const QString &path, Method method, OpenWithArg handler);
    void authed(const QString &path, Method method, Authed handler);
    void authedWithArg(const QString &path, Method method, AuthedWithArg handler);
    void authedAsyncWithArg(const QString &path, Method method, AuthedAsyncWithArg handler);
    void authedOrSignedOut(const QString &path, Method method, Authed handler);
    // Open and never printed: for requests that come every few seconds.
    void quiet(const QString &path, Method method, Open handler);
    void admin(const QString &path, Method method, Open handler);
    void adminWithArg(const QString &path, Method method, OpenWithArg handler);

private:
    Reply _timed(const QHttpServerRequest &request, const std::function<Reply()> &handler);
    Reply _stored(const QString &what, const std::function<Reply()> &handler);
    static QCoro::Task<> _answerLater(QCoro::Task<Reply> work, QHttpServerResponder responder,
                                      QString method, QString path);
    std::optional<Session> _session(const QHttpServerRequest &request, bool signedOutToo = false);

    QHttpServer _server;
    Database &_db;
    Sessions &_sessions;
    Devices &_devices;
};
