#include "services/api_client.h"

#include "platform/secure_storage.h"
#include "services/auth_api_exception.h"

#include <QJsonDocument>

ApiClient::ApiClient(QString baseUrl, ReadToken readToken, OnUnauthorized onUnauthorized,
                     std::chrono::milliseconds timeLimit, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _readToken(std::move(readToken))
    , _onUnauthorized(std::move(onUnauthorized))
    , _timeLimit(timeLimit)
    , _httpClient(this)
{
}

QCoro::Task<HttpResponse> ApiClient::_req(QByteArray method, QString path,
                                          std::optional<QJsonObject> body)
{
    HttpHeaders headers{{"Content-Type", "application/json"}};
    const std::optional<QString> token = _readToken();
    if (token && !token->isEmpty())
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    std::optional<QByteArray> payload;
    if (method == "POST" && body)
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    co_return co_await _httpClient.send(method, QUrl(_baseUrl + path), headers, payload,
                                        _timeLimit);
}

QCoro::Task<HttpResponse> ApiClient::_send(QByteArray method, QString path,
                                           std::optional<QJsonObject> body)
{
    QPointer<ApiClient> self(this);
    HttpResponse response;
    try {
        response = co_await _req(method, path, body);
        if (response.status == 401 && self) {
            const bool renewed = co_await _onUnauthorized();
            if (renewed && self)
                response = co_await self->_req(method, path, body);
        }
    } catch (const TransportError &error) {
        throw AuthApiException::network(QString::fromStdString(error.what()));
    } catch (const SecureStorageError &error) {
        // The renewal could not read the stored refresh token.
        throw AuthApiException::network(QString::fromStdString(error.what()));
    }
    if (response.status < 200 || response.status > 299)
        throw AuthApiException::fromResponse(response.status, response.text());
    co_return response;
}

QCoro::Task<QJsonObject> ApiClient::getJson(QString path)
{
    co_return (co_await _send("GET", path, std::nullopt)).jsonObject();
}

QCoro::Task<QJsonObject> ApiClient::postJson(QString path, std::optional<QJsonObject> body)
{
    co_return (co_await _send("POST", path, body)).jsonObject();
}

QCoro::Task<> ApiClient::del(QString path)
{
    co_await _send("DELETE", path, std::nullopt);
}
