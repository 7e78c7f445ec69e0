/*
 * Calls the node connect and disconnect endpoints through a BearerClient and maps failures onto
 * ConnectApiException. fetchConfig() turns a missing response into -1. It turns a non-200 into the
 * server's code, limit and messages via ErrorBody::withCode, and a 200 whose body is not JSON into
 * -2. The client's token callback goes through _token(), which remembers the last non-empty token.
 * The renewal callback is wrapped so that an exception reads as not renewed.
 */
#include "services/connect_api.h"

#include "services/error_body.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString diagnostic(qint64 status, const std::optional<QString> &code, const QString &messageZh)
{
    // Without a code the suffix is empty, so the text shows just the status, as in "(500)".
    const QString suffix = code ? QStringLiteral("/") + *code : QString();
    return QStringLiteral("ConnectApiException(%1%2): %3").arg(status).arg(suffix, messageZh);
}

ConnectApiException fromErrorReply(const HttpResponse &response)
{
    const ErrorBody body = ErrorBody::withCode(response);
    return {
        response.status,
        body.messageZh.value_or(QStringLiteral("节点连接失败 (HTTP %1)").arg(response.status)),
        body.messageEn.value_or(QStringLiteral("Connect failed (HTTP %1)").arg(response.status)),
        body.code, body.maxDevices};
}

QCoro::Task<bool> renewedOrNot(std::function<QCoro::Task<bool>()> renew)
{
    try {
        // A throwing renewal becomes false, so BearerClient returns the original 401 instead of
        // passing the renewal's error on.
        co_return co_await renew();
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

ConnectApiException::ConnectApiException(qint64 statusCode, QString messageZh, QString messageEn,
                                         std::optional<QString> code,
                                         std::optional<qint64> maxDevices)
    : std::runtime_error(diagnostic(statusCode, code, messageZh).toStdString())
    , _statusCode(statusCode)
    , _messageZh(std::move(messageZh))
    , _messageEn(std::move(messageEn))
    , _code(std::move(code))
    , _maxDevices(maxDevices)
{
}

QString ConnectApiException::toString() const
{
    return diagnostic(_statusCode, _code, _messageZh);
}

ConnectApi::ConnectApi(QString baseUrl, BearerAuth auth, ConnectTimeLimits limits, QObject *parent)
    : QObject(parent)
    , _readToken(std::move(auth.readToken))
    , _limits(limits)
    , _httpClient(std::move(baseUrl),
                  {[this] { return _token(); },
                   [renew = std::move(auth.onUnauthorized)] { return renewedOrNot(renew); }},
                  this)
{
}

std::optional<QString> ConnectApi::_token()
{
    const std::optional<QString> token = _readToken();
    // An empty or missing token keeps the previous one, so a request made after sign-out still
    // carries the token that connected.
    if (token && !token->isEmpty())
        _lastToken = *token;
    if (_lastToken.isEmpty())
        return std::nullopt;
    return _lastToken;
}

QCoro::Task<HttpResponse> ConnectApi::_post(QString deviceId, QString nodeId, QString action,
                                            QString query, std::chrono::milliseconds limit)
{
    // The node id is percent-encoded so a slash in it cannot change the path: node "a/b" becomes
    // "/v1/nodes/a%2Fb/connect".
    const QString path = QStringLiteral("/v1/nodes/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(nodeId)) + action + query;
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("device_id"), deviceId}})
                                .toJson(QJsonDocument::Compact);
    return _httpClient.send("POST", path, body, limit);
}

QCoro::Task<QString> ConnectApi::fetchConfig(QString deviceId, QString nodeId, bool splitCn)
{
    HttpResponse response;
    try {
        response =
            co_await _post(deviceId, nodeId, QStringLiteral("/connect"),
                           splitCn ? QStringLiteral("?split_cn=1") : QString(), _limits.fetch);
    } catch (const TransportError &error) {
        throw ConnectApiException(-1, QStringLiteral("网络请求失败，请检查连接后重试"),
                                  QStringLiteral("Network error: ") +
                                      QString::fromStdString(error.what()));
    }
    // The client has already retried a 401 once, so any non-200 that reaches this point is final.
    if (response.status != 200)
        throw fromErrorReply(response);
    // Any JSON passes through unchanged; only the engine reads it.
    if (!response.isJson())
        throw ConnectApiException(-2, QStringLiteral("收到的配置格式无效，请稍后重试"),
                                  QStringLiteral("Invalid config JSON received from server"));
    co_return response.text();
}

QCoro::Task<> ConnectApi::disconnect(QString deviceId, QString nodeId)
{
    try {
        // Every exception, including a TransportError after dispose(), is swallowed so the
        // coroutine completes normally.
        co_await _post(deviceId, nodeId, QStringLiteral("/disconnect"), QString(),
                       _limits.disconnect);
    } catch (const std::exception &) {
        // Leaving a node is best effort; the caller does not wait for it.
    }
}

void ConnectApi::dispose()
{
    _httpClient.dispose();
}
