/*
 * Wraps a QHttpServer so every route gets the same layers: an optional admin gate, bearer-token
 * session lookup, then timing, a database transaction and a console log line. Synchronous handlers
 * run inside _db.inTransaction via _timed and _stored, and a StorageFailure becomes a 503.
 * Asynchronous routes hand a coroutine to _answerLater, which holds the connection, awaits the
 * work, logs it and writes the reply only if the socket is still connected. quiet routes skip
 * timing, logging and the transaction, and unmatched paths get a logged JSON 404.
 */
#include "api_server.h"

#include "admin_access.h"
#include "connection_guard.h"
#include "console.h"
#include "database.h"
#include "devices.h"
#include "http_listener.h"
#include "http_reply.h"

#include <QElapsedTimer>
#include <QMetaEnum>

namespace {

// Turns the enum key into an upper-case method name, such as "GET", with "?" for a value that has
// no key.
QString methodName(QHttpServerRequest::Method method)
{
    const char *key = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("?");
}

void logRequest(const QString &method, const QString &path, int status, qint64 ms)
{
    consoleLine(QStringLiteral("%1 %2 %3 %4 ms").arg(method, path).arg(status).arg(ms));
}

void logRequest(const QHttpServerRequest &request, int status, qint64 ms)
{
    logRequest(methodName(request.method()), request.url().path(), status, ms);
}

QHttpServerResponse unauthorized()
{
    return errorReply(Status::Unauthorized, QStringLiteral("UNAUTHORIZED"),
                      QStringLiteral("登录已失效，请重新登录"),
                      QStringLiteral("Your session has expired. Please sign in again."));
}

// Wraps an already known reply in a task, so immediate answers go through the same _answerLater
// path as async work.
QCoro::Task<QHttpServerResponse> readyReply(QHttpServerResponse reply)
{
    co_return reply;
}

// Nothing of the request was kept; the console says why.
QHttpServerResponse storageFailed(const QString &what, const StorageFailure &failure)
{
    consoleLine(QStringLiteral("storage failed during %1: %2; nothing of it was kept")
                    .arg(what, QString::fromUtf8(failure.what())));
    return errorReply(Status::ServiceUnavailable, QStringLiteral("STORAGE_UNAVAILABLE"),
                      QStringLiteral("服务器暂时无法保存数据，请稍后再试"),
                      QStringLiteral("The server cannot store data right now. Please try again "
                                     "later."));
}

// notJson maps to 415 and foreignOrigin to a 403 about other sites; foreignPeer and foreignHost
// both fall through to the generic loopback-only 403.
QHttpServerResponse refusedAdmin(AdminRefusal refusal)
{
    switch (refusal) {
    case AdminRefusal::notJson:
        return errorReply(Status::UnsupportedMediaType, QStringLiteral("UNSUPPORTED_MEDIA_TYPE"),
                          QStringLiteral("请求体须为 application/json"),
                          QStringLiteral("The body must be sent as application/json"));
    case AdminRefusal::foreignOrigin:
        return errorReply(Status::Forbidden, QStringLiteral("FORBIDDEN"),
                          QStringLiteral("不接受其他网站的请求"),
                          QStringLiteral("Requests from other sites are refused"));
    case AdminRefusal::foreignPeer:
    case AdminRefusal::foreignHost:
        break;
    }
    return errorReply(Status::Forbidden, QStringLiteral("FORBIDDEN"),
                      QStringLiteral("仅限本机访问"), QStringLiteral("Loopback only"));
}

} // namespace

ApiServer::ApiServer(Database &db, Sessions &sessions, Devices &devices)
    : _db(db)
    , _sessions(sessions)
    , _devices(devices)
{
    // Unmatched paths still get a JSON 404 and a console line with their timing.
    _server.setMissingHandler(
        [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
            QElapsedTimer timer;
            timer.start();
            const QHttpServerResponse reply =
                notFound(QStringLiteral("接口不存在"), QStringLiteral("No such endpoint"));
            reply.write(std::move(responder));
            logRequest(request, int(reply.statusCode()), timer.elapsed());
        });
}

// Listens on the IPv4 loopback only. Returns the port actually bound, so a requested port of 0
// reports the one the OS chose, or 0 when listening failed, in which case the listener is deleted
// before return.
quint16 ApiServer::listen(quint16 port)
{
    auto *listener = new HttpListener(&_server);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        delete listener;
        return 0;
    }
    _server.bind(listener);
    return listener->serverPort();
}

void ApiServer::open(const QString &path, Method method, Open handler)
{
    _server.route(path, method, [this, handler](const QHttpServerRequest &request) {
        return _timed(request, [&] { return handler(request); });
    });
}

// The handler sees only the body: no session, no transaction and no admin check are applied.
void ApiServer::openAsync(const QString &path, Method method, OpenAsync handler)
{
    _server.route(path, method,
                  [handler](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                      _answerLater(handler(request.body()), std::move(responder),
                                   methodName(request.method()), request.url().path());
                  });
}

void ApiServer::openWithArg(const QString &path, Method method, OpenWithArg handler)
{
    _server.route(path, method,
                  [this, handler](const QString &arg, const QHttpServerRequest &request) {
                      return _timed(request, [&] { return handler(arg, request); });
                  });
}

// The session is resolved inside open's wrapper, so the token check and the device touch run in
// the same transaction as the handler.
void ApiServer::authed(const QString &path, Method method, Authed handler)
{
    open(path, method, [this, handler](const QHttpServerRequest &request) {
        const std::optional<Session> session = _session(request);
        return session ? handler(*session, request) : unauthorized();
    });
}

void ApiServer::authedWithArg(const QString &path, Method method, AuthedWithArg handler)
{
    openWithArg(path, method,
                [this, handler](const QString &arg, const QHttpServerRequest &request) {
                    const std::optional<Session> session = _session(request);
                    return session ? handler(*session, arg, request) : unauthorized();
                });
}

// The session lookup here runs outside _stored, so its StorageFailure is caught locally and
// answered as a 503. The handler receives the URL and body rather than the request itself, since
// the request may end before the work finishes.
void ApiServer::authedAsyncWithArg(const QString &path, Method method, AuthedAsyncWithArg handler)
{
    _server.route(path, method,
                  [this, handler](const QString &arg, const QHttpServerRequest &request,
                                  QHttpServerResponder &&responder) {
                      const QString method = methodName(request.method());
                      const QString path = request.url().path();
                      std::optional<Session> session;
                      try {
                          session = _session(request);
                      } catch (const StorageFailure &failure) {
                          _answerLater(
                              readyReply(storageFailed(method + QLatin1Char(' ') + path, failure)),
                              std::move(responder), method, path);
                          return;
                      }
                      _answerLater(session ? handler(*session, arg, request.url(), request.body())
                                           : readyReply(unauthorized()),
                                   std::move(responder), method, path);
                  });
}

// No timing, logging, transaction or StorageFailure handling: the handler's reply goes out as is.
void ApiServer::quiet(const QString &path, Method method, Open handler)
{
    _server.route(path, method,
                  [handler](const QHttpServerRequest &request) { return handler(request); });
}

// Same as authed, except a signed-out token still yields a session.
void ApiServer::authedOrSignedOut(const QString &path, Method method, Authed handler)
{
    open(path, method, [this, handler](const QHttpServerRequest &request) {
        const std::optional<Session> session = _session(request, true);
        return session ? handler(*session, request) : unauthorized();
    });
}

// A refused request never reaches the handler, but its refusal is still timed and logged through
// open.
void ApiServer::admin(const QString &path, Method method, Open handler)
{
    open(path, method, [handler](const QHttpServerRequest &request) {
        const auto refusal = adminRefusal(request);
        return refusal ? refusedAdmin(*refusal) : handler(request);
    });
}

void ApiServer::adminWithArg(const QString &path, Method method, OpenWithArg handler)
{
    openWithArg(path, method, [handler](const QString &arg, const QHttpServerRequest &request) {
        const auto refusal = adminRefusal(request);
        return refusal ? refusedAdmin(*refusal) : handler(arg, request);
    });
}

// The label passed to _stored reads like "GET /v1/me" and names the request in storage-failure
// messages.
ApiServer::Reply ApiServer::_timed(const QHttpServerRequest &request,
                                   const std::function<Reply()> &handler)
{
    QElapsedTimer timer;
    timer.start();
    Reply reply =
        _stored(methodName(request.method()) + QLatin1Char(' ') + request.url().path(), handler);
    logRequest(request, int(reply.statusCode()), timer.elapsed());
    return reply;
}

// The reply is built inside the transaction. If the handler or the transaction throws
// StorageFailure, the caller gets the 503 reply instead.
ApiServer::Reply ApiServer::_stored(const QString &what, const std::function<Reply()> &handler)
{
    try {
        std::optional<Reply> reply;
        _db.inTransaction([&] { reply.emplace(handler()); });
        return std::move(*reply);
    } catch (const StorageFailure &failure) {
        return storageFailed(what, failure);
    }
}

// Parameters are taken by value because the coroutine outlives the frame that started it. The hold
// on the socket lasts until the coroutine ends. A StorageFailure during the work becomes a 503
// that is logged like any reply.
QCoro::Task<> ApiServer::_answerLater(QCoro::Task<Reply> work, QHttpServerResponder responder,
                                      QString method, QString path)
{
    QElapsedTimer timer;
    timer.start();
    // The connection, and the request with it, may end while the work runs.
    const QPointer<QTcpSocket> socket = responder.socket();
    const ConnectionGuard::Hold hold = ConnectionGuard::hold(socket);
    std::optional<Reply> stored;
    try {
        stored.emplace(co_await std::move(work));
    } catch (const StorageFailure &failure) {
        stored.emplace(storageFailed(method + QLatin1Char(' ') + path, failure));
    }
    const Reply reply = std::move(*stored);
    logRequest(method, path, int(reply.statusCode()), timer.elapsed());
    // The reply is written only when the socket still exists and is connected; otherwise it is
    // logged and dropped.
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        reply.write(std::move(responder));
}

// Only the first Authorization header counts. A scheme other than bearer, compared
// case-insensitively, gives no session even with signedOutToo. A valid token touches the device
// record. An unknown token falls back to signedOut(token) only when signedOutToo is set.
std::optional<Session> ApiServer::_session(const QHttpServerRequest &request, bool signedOutToo)
{
    const QByteArray prefix("bearer ");
    for (const auto &[name, value] : request.headers()) {
        if (name.compare("authorization", Qt::CaseInsensitive) != 0)
            continue;
        if (!value.toLower().startsWith(prefix))
            return std::nullopt;
        const QString token = QString::fromLatin1(value.mid(prefix.size()).trimmed());
        if (const auto session = _sessions.authenticate(token)) {
            _devices.touch(session->accountId, session->deviceUuid);
            return session;
        }
        return signedOutToo ? _sessions.signedOut(token) : std::nullopt;
    }
    return std::nullopt;
}
