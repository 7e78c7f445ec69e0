/*
 * Sends JSON requests with a bearer token and retries once through the renewal callback after a
 * 401. send() calls _attempt(), which rebuilds the headers from a fresh token read each time, so
 * the repeat carries the renewed token.
 */
#include "services/bearer_client.h"

BearerClient::BearerClient(QString baseUrl, BearerAuth auth, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _auth(std::move(auth))
    , _transport(this)
{
}

QCoro::Task<HttpResponse> BearerClient::_attempt(QByteArray method, QString path,
                                                 std::optional<QByteArray> body,
                                                 std::chrono::milliseconds limit)
{
    HttpHeaders headers{{"Content-Type", "application/json"}};
    const std::optional<QString> token = _auth.readToken();
    if (token && !token->isEmpty())
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return _transport.send(method, QUrl(_baseUrl + path), headers, body, limit);
}

QCoro::Task<HttpResponse> BearerClient::send(QByteArray method, QString path,
                                             std::optional<QByteArray> body,
                                             std::chrono::milliseconds limit)
{
    QPointer<BearerClient> self(this);
    HttpResponse response = co_await _attempt(method, path, body, limit);
    // The QPointer checks keep the coroutine from touching a client destroyed during an await; the
    // response in hand is returned then.
    if (response.status != 401 || !self)
        co_return response;
    const bool renewed = co_await _auth.onUnauthorized();
    if (!renewed || !self)
        co_return response;
    co_return co_await self->_attempt(method, path, body, limit);
}

void BearerClient::dispose()
{
    _transport.dispose();
}
