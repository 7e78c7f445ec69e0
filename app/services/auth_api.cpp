/*
 * Posts JSON to the auth endpoints through a plain HttpTransport, with the URL built as base plus
 * path. _post serialises the body and maps transport errors. _tokens adds the status check and the
 * token decoding shared by register, login and refresh, while sendCode checks its own statuses and
 * reads no body. dispose hands on to the transport.
 */
#include "services/auth_api.h"

#include "services/auth_api_exception.h"

#include <QJsonDocument>

AuthApi::AuthApi(QString baseUrl, std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _timeLimit(timeLimit)
    , _httpClient(this)
{
}

QCoro::Task<HttpResponse> AuthApi::_post(QString path, QJsonObject body)
{
    const HttpHeaders headers{{"Content-Type", "application/json"}};
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    try {
        // Only transport failures are caught here; every status comes back as a response for the
        // caller to judge.
        co_return co_await _httpClient.send("POST", QUrl(_baseUrl + path), headers, payload,
                                            _timeLimit);
    } catch (const TransportError &error) {
        throw AuthApiException::network(QString::fromStdString(error.what()));
    }
}

QCoro::Task<AuthTokens> AuthApi::_tokens(QString path, QJsonObject body, QList<int> success)
{
    const HttpResponse response = co_await _post(path, body);
    // success lists the statuses that count: register passes {200, 201}, so a 201 is accepted
    // there, while a 204 is always an error.
    if (!success.contains(response.status))
        throw AuthApiException::fromResponse(response);
    // An empty body carries no tokens: storing empty ones would sign the user out.
    co_return AuthTokens::fromJson(response.jsonObject(HttpResponse::Empty::isError));
}

QCoro::Task<> AuthApi::sendCode(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    const HttpResponse response = co_await _post(QStringLiteral("/v1/auth/code"), body);
    // Either 200 or 204 succeeds; the body is never parsed, so an empty one is fine.
    if (response.status != 200 && response.status != 204)
        throw AuthApiException::fromResponse(response);
}

QCoro::Task<AuthTokens> AuthApi::registerAccount(QString email, QString code, QString password,
                                                 DeviceMeta device)
{
    // QJsonObject sorts its keys; the backend does not depend on their order.
    return _tokens(QStringLiteral("/v1/auth/register"),
                   {{QStringLiteral("email"), email},
                    {QStringLiteral("code"), code},
                    {QStringLiteral("password"), password},
                    {QStringLiteral("device"), device.toJson()}},
                   {200, 201});
}

QCoro::Task<AuthTokens> AuthApi::login(QString email, QString password, DeviceMeta device)
{
    // Only 200 counts for login, so a 201 here fails with AuthApiException.
    return _tokens(QStringLiteral("/v1/auth/login"),
                   {{QStringLiteral("email"), email},
                    {QStringLiteral("password"), password},
                    {QStringLiteral("device"), device.toJson()}},
                   {200});
}

QCoro::Task<AuthTokens> AuthApi::refresh(QString refreshToken)
{
    // The refresh token is the only field; no device data goes with it.
    return _tokens(QStringLiteral("/v1/auth/refresh"),
                   {{QStringLiteral("refresh_token"), refreshToken}}, {200});
}

void AuthApi::dispose()
{
    _httpClient.dispose();
}
